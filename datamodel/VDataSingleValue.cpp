#include "datamodel/VDataSingleValue.h"

#include <array>

#include "datamodel/VDataValueRecords.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VSheetUnitText.h"
#include "datamodel/VString.h"
#include "datamodel/VTraceColourCycle.h"
#include "datamodel/VTraceMakers.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVisual.h"
#include "datamodel/VZeroValue.h"
#include "foundation/VObjectStreamer.h"
#include "office/VExcelExport.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// One cycle for the whole program, so traces of different single values follow each other in
// colour instead of each starting at the first.
VTraceColourCycle g_single_value_colours;

}  // namespace

uint32_t VDataSingleValue::NextTraceColour() { return g_single_value_colours.Next(); }

void VDataSingleValue::ResetTraceColours() { g_single_value_colours.Reset(); }

VDataSingleValue::VDataSingleValue() = default;
VDataSingleValue::~VDataSingleValue() = default;

VRef<VDataBarElement> VDataSingleValue::CreateInstance() const {
  return MakeRef<VDataSingleValue>();
}

void VDataSingleValue::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  // The insert-table entry is there only if an earlier call on this menu appended it, greyed,
  // further down. A later call enables it and makes it the default, so a table is offered once
  // more than one object has been through here.
  if (menu.position_of(kCommandInsertTable) >= 0) {
    menu.enable(kCommandInsertTable, kByCommand | kEnabled);
    menu.set_default(kCommandInsertTable);
  }
  if (SetOrAppendCommand(menu, kCommandDisplayText, ids::kDataDisplayAll,
                         ids::kDataDisplayAsText)) {
    menu.set_default(kCommandDisplayText);
    menu.append(kString | kGrayed, kCommandInsertTable,
                plat::res::load_string(ids::kDataInsertTable));
  }
  // Stands after the command has been set or appended, since the entry must be in the menu before
  // it can be greyed.
  if (!HasOpenReport()) menu.enable(kCommandDisplayText, kByCommand | kGrayed);
  SetOrAppendCommand(menu, kCommandAddToGraph, ids::kDataAddToGraph, ids::kDataAddToGraph);
  VDataUnmapped::BuildContextMenu(menu);
}

// The colour is drawn before the trace is made, so a call that ends without a trace still moves
// the cycle on.
VVisual* VDataSingleValue::CreateGraphTrace(VDataFunctionBase* function) {
  return MakeGraphTrace(*this, function, NextTraceColour());
}

VVisual* VDataSingleValue::CreateVisual(uint32_t view_kind, VVisual* parent) {
  // Tested before TakeFunction, so that a call that makes nothing leaves the attached function
  // alone.
  if (view_kind != kViewGraph || !parent) return nullptr;
  VVisual* trace = CreateGraphTrace(TakeFunction());
  if (!trace) return nullptr;
  parent->AddChild(trace);
  // Gives up the first reference that CreateGraphTrace handed over. The parent's reference keeps
  // the trace alive, and the caller gets a pointer it does not own.
  trace->Release();
  return trace;
}

void VDataSingleValue::ExportToExcel(VExcelExport& target) {
  // An ignored deviation still counts here, because HasDeviation asks only whether one is held.
  // Such a value goes to the normative sheet too.
  const bool normal = HasDeviation();
  const int32_t column = target.FindIndex(GetName(false), normal);
  // Without a column for the name, or without a set value, nothing is written.
  if (column < 0 || !HasValue()) return;
  VExcelExport::Worksheet* sheet = normal ? target.GetNormalSheet() : target.GetDataSheet();
  VUnit* unit = GetUnit();
  const std::string unit_name = SheetUnitText(unit);
  const double value = GetValueAt(0).AsDouble();
  VEventContext* context = GetEventContext();
  // A value of the whole trial (its overall Cadence) belongs to no side: it goes with the
  // trial's first context only for want of one, and its column is headed with none.
  if (context && GetContextName().empty()) context = nullptr;
  // Values are held in base units; the sheet shows them in the unit written above them, as the
  // series' columns do.
  const auto write = [&](int32_t at, double number) {
    target.SetCell(sheet, target.GetUnitRow(), at, unit_name);
    target.SetCell(sheet, target.GetFirstDataRow(), at, unit ? unit->FromBase(number) : number);
    if (context) target.SetCell(sheet, target.GetContextRow(), at, context->GetDisplayName());
  };
  if (!normal) {
    write(column, value);
    return;
  }
  // Normative data takes two columns: the lower limit before the upper one.
  if (column <= 1) {
    plat::prompt::message_box(resources::ids::kDataExcelTooFewColumns, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  // A mean of 60 with a deviation of 5 found at column 4 gives 55 in column 3 and 65 in column 4.
  // The limits are formed in base units and converted afterwards, which stays right for a unit
  // with an offset, where a deviation converted alone would not.
  const double deviation = GetDeviationAt(0).AsDouble();
  write(column - 1, value - deviation);
  write(column, value + deviation);
}

void VDataSingleValue::SetRange(const VType& range) { range_.Assign(range.AsVRange()); }

// Stricter than HasValues: a value object that is held but not set does not count.
bool VDataSingleValue::HasValue() const { return value_ && value_->IsSet(); }

// Replaces the value and the deviation held so far, as there is room for one pair only. A null
// deviation removes the old one.
void VDataSingleValue::AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) {
  value_ = std::move(value);
  deviation_ = std::move(deviation);
}

void VDataSingleValue::SetValueAt(int32_t, std::unique_ptr<VType> value,
                                  std::unique_ptr<VType> deviation) {
  value_ = std::move(value);
  deviation_ = std::move(deviation);
}

// The reference is to the held object and lasts only until the value is replaced or cleared.
const VType& VDataSingleValue::GetValueAt(int32_t) const {
  if (value_) return *value_;
  return VTypeRegistry::Instance().GetNoValue();
}

// Three cases in this order: no deviation held gives the "no value" object, an ignored one gives
// zero, and otherwise the held one is returned. Ignoring does not delete it, so it comes back when
// the flag is taken off.
const VType& VDataSingleValue::GetDeviationAt(int32_t) const {
  if (!deviation_) return VTypeRegistry::Instance().GetNoValue();
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  return *deviation_;
}

// The population goes back to 0 with the values, otherwise the next average would be weighted by
// samples that are gone. The range is kept.
void VDataSingleValue::ClearValues() {
  value_.reset();
  deviation_.reset();
  SetPopulation(0);
}

VUnit* VDataSingleValue::GetUnit() const {
  if (value_) return value_->GetUnit();
  return VUnitManager::GetDefaultUnit();
}

std::string VDataSingleValue::GetDisplayText(bool with_name, bool with_unit) const {
  std::string text = GetValueAt(0).AsVString(false).GetText();
  // An ignored deviation is no deviation: the mean stands alone.
  const std::string deviation = deviation_ && VPreferences::Instance().display_stdev_with_value != 0
                                    ? GetDeviationAt(0).AsVString(false).GetText()
                                    : std::string();
  if (!deviation.empty()) text += std::string(" \xC2\xB1 ") + deviation;
  VUnit* unit = GetUnit();
  // The default unit, which is also the answer of GetUnit when no value is held, gets no symbol.
  if (with_unit && unit && unit != VUnitManager::GetDefaultUnit()) text += " " + unit->GetSymbol();
  if (with_name) text = GetDisplayName() + ": " + text;
  return text;
}

// Combines the other object's mean and deviation with those held, or takes them out again when add
// is false, and returns the population. If the other has no set value, nothing changes. The cycle
// index and point count are not used.
int32_t VDataSingleValue::AddToAverage(VData& other, int32_t, int32_t, bool add) {
  if (!other.HasValue()) return GetPopulationValue();
  const VDouble other_mean = other.GetValueAt(0).AsVDouble();
  if (!other_mean.IsSet()) return GetPopulationValue();
  const VDouble other_deviation =
      other.HasDeviation() ? other.GetDeviationAt(0).AsVDouble() : VDouble();
  // An average counts with its whole population, but as a single sample when its deviation is
  // ignored. Added to a population of 3, an average of 5 gives 8, or 4 if its deviation is
  // ignored.
  int32_t n = other.GetIgnoreStdev() ? 1 : other.GetPopulationValue();
  if (n < 1) n = 1;

  std::unique_ptr<VDouble> mean;
  std::unique_ptr<VDouble> deviation;
  if (HasValue()) {
    const VDouble this_mean = GetValueAt(0).AsVDouble();
    const VDouble this_deviation = HasDeviation() ? GetDeviationAt(0).AsVDouble() : VDouble();
    double m = 0;
    double d = 0;
    CombineMeanAndDeviation(m, d, this_mean.GetValue(),
                            this_deviation.IsSet() ? this_deviation.GetValue() : 0.0,
                            GetPopulationValue(), other_mean.GetValue(),
                            other_deviation.IsSet() ? other_deviation.GetValue() : 0.0, n, add);
    // The result keeps the unit of the value already held; the first value brings its own.
    mean = std::make_unique<VDouble>(m, this_mean.GetUnit());
    deviation = std::make_unique<VDouble>(d, this_mean.GetUnit());
  } else {
    mean = std::make_unique<VDouble>(other_mean);
    // A deviation is stored even for a first value that has none, as 0, so HasDeviation is true
    // from then on.
    deviation = std::make_unique<VDouble>(
        other_deviation.IsSet() ? other_deviation.GetValue() : 0.0, other_mean.GetUnit());
  }
  SetValueAt(0, std::move(mean), std::move(deviation));
  // Comes last, because the combination above has to be weighted with the population from before
  // this value.
  SetPopulation(GetPopulationValue() + (add ? n : -n));
  return GetPopulationValue();
}

void VDataSingleValue::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
  stream.WriteBool(value_ ? 1 : 0);
  if (value_) data_records::WriteTypedValue(stream, *value_);
  stream.WriteBool(deviation_ ? 1 : 0);
  if (deviation_) data_records::WriteTypedValue(stream, *deviation_);
}

void VDataSingleValue::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VData::Read(stream);

  // True stands for version 1, which has no flag and carries the value in every record.
  bool has_value = true;
  if (version >= 2) stream.ReadBool(has_value);
  if (has_value) {
    // Reading into the object already held keeps it in place, so references handed out by
    // GetValueAt still reach it.
    if (value_)
      data_records::ReadTypedValueInto(stream, *value_);
    else
      value_ = data_records::ReadTypedValue(stream);
  } else {
    value_.reset();
  }

  // The same scheme as for the value, with true again standing for version 1.
  bool has_deviation = true;
  if (version >= 2) stream.ReadBool(has_deviation);
  // A missing deviation leaves one already held alone.
  if (has_deviation) {
    if (deviation_)
      data_records::ReadTypedValueInto(stream, *deviation_);
    else
      deviation_ = data_records::ReadTypedValue(stream);
  }
}
