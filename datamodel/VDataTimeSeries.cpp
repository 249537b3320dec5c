#include "datamodel/VDataTimeSeries.h"

#include <array>
#include <cmath>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataRecordRuns.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VSheetUnitText.h"
#include "datamodel/VTraceColourCycle.h"
#include "datamodel/VTraceMakers.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "datamodel/VVisual.h"
#include "foundation/VObjectStreamer.h"
#include "office/VExcelExport.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FileioStrings.h"
#include "units/VUnit.h"
#include "units/VUnitCompound.h"
#include "units/VUnitManager.h"

namespace {

VTraceColourCycle g_series_colours;

}  // namespace

uint32_t VDataTimeSeries::NextTraceColour() { return g_series_colours.Next(); }

VVisual* VDataTimeSeries::CreateGraphTrace(VDataFunctionBase* function) {
  return MakeGraphTrace(*this, function, NextTraceColour());
}

VVisual* VDataTimeSeries::AddGraphTrace(VVisual* parent) {
  if (!parent) return nullptr;
  VVisual* trace = CreateGraphTrace(TakeFunction());
  if (!trace) return nullptr;
  parent->AddChild(trace);
  trace->Release();
  return trace;
}

void VDataTimeSeries::ResetTraceColours() { g_series_colours.Reset(); }

VDataTimeSeries::VDataTimeSeries(int32_t value_capacity, int32_t deviation_capacity)
    : VDataMultipleValue(value_capacity, deviation_capacity),
      time_range_(0.0, 1.0, VUnitManager::Instance().FindUnit("s")) {}

VDataTimeSeries::~VDataTimeSeries() {
  ReleaseFunction();
  ReplaceOwnTimeUnit(VUnitHold());
}

VRef<VDataBarElement> VDataTimeSeries::CreateInstance() const { return MakeRef<VDataTimeSeries>(); }

void VDataTimeSeries::ReplaceOwnTimeUnit(VUnitHold unit) {
  if (unit.get() == own_time_unit_.get()) return;
  VUnit::AddSharer(unit.get());
  VUnit::ReleaseSharer(own_time_unit_.get());
  own_time_unit_ = std::move(unit);
}

int VDataTimeSeries::Notify(int code, VHint* hint) {
  constexpr int kCodeReplaced = 44;
  if (code == kCodeReplaced) {
    const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
    // The pointer names the replacing data object (a VData, as every sender passes it).
    if (pointer && pointer->GetSender() == this && pointer->GetPointer()) {
      auto* data = static_cast<VData*>(pointer->GetPointer());
      auto* replacement = dynamic_cast<VDataTimeSeries*>(data);
      if (replacement && replacement != this) replacement->TakeOwnTimeUnit(*this);
    }
  }
  return VDataMultipleValue::Notify(code, hint);
}

void VDataTimeSeries::TakeOwnTimeUnit(VDataTimeSeries& old_series) {
  VUnit* own = own_time_unit_.get();
  VUnit* old_unit = old_series.own_time_unit_.get();
  if (!own || !old_unit) return;
  if (own == old_unit) {
    // Both read the same unit: it already has this series' sampling.
    old_series.ReplaceOwnTimeUnit(VUnitHold());
    return;
  }
  VUnitManager& units = VUnitManager::Instance();
  if (old_unit->IsShared()) {
    // Other series read the same unit: it stays as it is for them, and this series takes a copy
    // of it redefined with its own sampling.
    if (old_unit->GetQuantityName() != own->GetQuantityName()) return;
    VUnitHold copy = VUnitHold::Adopt(std::unique_ptr<VUnit>(
        units.MakeCustomUnit(own->GetQuantityName(), own->GetName(), own->GetSymbol(),
                             own->GetScale(), own->GetOffset(), false, nullptr)));
    if (!copy) return;
    if (time_range_.GetUnit() == own) time_range_.SetUnit(copy.get());
    ReplaceOwnTimeUnit(std::move(copy));
    old_series.ReplaceOwnTimeUnit(VUnitHold());
    return;
  }
  VUnit* made = units.MakeCustomUnit(own->GetQuantityName(), own->GetName(), own->GetSymbol(),
                                     own->GetScale(), own->GetOffset(), false, old_unit);
  if (made != old_unit) {
    // Another unit came back (the quantities differ): it is ours to free, and nothing changes.
    if (made && !units.Owns(made)) std::unique_ptr<VUnit> discard(made);
    return;
  }
  VUnitHold taken = old_series.own_time_unit_;
  old_series.ReplaceOwnTimeUnit(VUnitHold());
  if (time_range_.GetUnit() == own) time_range_.SetUnit(taken.get());
  ReplaceOwnTimeUnit(std::move(taken));
}

bool VDataTimeSeries::IsKineticData() const {
  VTreeNode* owner = GetParent();
  return owner && owner->FindAncestorOfType(element_type::kKineticData) != nullptr;
}

VUnit* VDataTimeSeries::GetTimeUnit() const {
  return own_time_unit_ ? own_time_unit_.get() : time_range_.GetUnit();
}

double VDataTimeSeries::FramePosition(double time) const {
  const VUnit* unit = time_range_.GetUnit();
  return unit ? unit->FromBaseRounded(time) : time;
}

const VType& VDataTimeSeries::ValueAtTime(double time) const {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  if (!(time >= time_range_.GetMinimum() && time <= time_range_.GetMaximum())) return none;
  const VUnit* unit = time_range_.GetUnit();
  const double position = unit ? unit->FromBase(time) : time;
  const double frame = std::floor(position + 0.5);
  if (frame < 0 || frame >= GetValueCount()) return none;
  return GetValueAt(static_cast<int32_t>(frame));
}

const VType& VDataTimeSeries::InterpolatedValueAtTime(double, bool) const {
  return VTypeRegistry::Instance().GetNoValue();
}

void VDataTimeSeries::AccumulateAt(int32_t, const VType&, int32_t, const VType*, bool) {}

const VType& VDataTimeSeries::GetSample(int32_t frame, bool deviation) const {
  if (VDataFunctionBase* function = GetFunction()) {
    const VType* value = function->Evaluate(const_cast<VDataTimeSeries&>(*this), frame, deviation);
    return value ? *value : VTypeRegistry::Instance().GetNoValue();
  }
  return deviation ? GetDeviationAt(frame) : GetValueAt(frame);
}

bool VDataTimeSeries::HasValue() const {
  VEventContext* context = GetEventContext();
  if (!context) {
    for (int32_t frame = 0; frame < GetValueCount(); ++frame) {
      if (GetValueAt(frame).IsSet()) return true;
    }
    return false;
  }
  const VUnit* unit = GetTimeUnit();
  if (!unit) return false;
  const int32_t mask = IsKineticData() ? VEventContext::kExcludedMask : VEventContext::kHiddenMask;
  const int32_t cycles = context->GetCycleCount();
  for (int32_t n = 0; n < cycles; ++n) {
    if (!context->IsCycleIncluded(n, mask)) continue;
    const VRange range = context->GetCycleRange(n, false);
    if (!range.IsSet()) continue;
    // Frames from the cycle's start up to and including its end, within the samples held.
    const double first = std::trunc(unit->FromBaseRounded(range.GetMinimum()));
    const double last = std::trunc(unit->FromBaseRounded(range.GetMaximum()) + 1.0);
    const double from = std::max(first, 0.0);
    const double to = std::min(last, static_cast<double>(GetValueCount()));
    for (double frame = from; frame < to; ++frame) {
      if (GetValueAt(static_cast<int32_t>(frame)).IsSet()) return true;
    }
  }
  return false;
}

std::unique_ptr<VType> VDataTimeSeries::ValueAtCyclePercent(int32_t cycle, double percent,
                                                            bool deviation) const {
  VEventContext* context = GetEventContext();
  if (!context || cycle < 0) return nullptr;
  const VRange range = context->GetCycleRange(cycle, false);
  if (!range.IsSet()) return nullptr;
  const double start = range.GetMinimum();
  const double time = start + (range.GetMaximum() - start) * percent * 0.01;
  const VType& value = InterpolatedValueAtTime(time, deviation);
  if (!value.IsSet()) return nullptr;
  return value.Clone();
}

int32_t VDataTimeSeries::AddToAverage(VData& other_data, int32_t cycle_index, int32_t point_count,
                                      bool add) {
  // The viewer shows averages; it does not make them.
  if (VDataModelServices::Get().IsViewer()) return 0;
  const int32_t population = GetPopulationValue();
  if (!other_data.HasValue()) return population;
  auto* other = dynamic_cast<VDataTimeSeries*>(&other_data);
  if (!other) return population;

  // Raw EMG is enveloped before it is averaged, unless the signals are enveloped already.
  VTreeNode* owner = other->GetParent();
  if (!VPreferences::Instance().assume_enveloped_emg && owner &&
      owner->GetElementType() == element_type::kAnalogueData) {
    if (VDataFunctionBase* envelope = VDataModelServices::Get().CreateEnvelopeFunction())
      other->SetFunction(envelope);
  }

  int32_t weight = 1;
  if (!other->GetIgnoreStdev()) {
    const int32_t other_population = other->GetPopulationValue();
    if (other_population > 0) {
      weight = other_population;
    } else if (other_population < 0 || other->HasDeviation()) {
      other->ReleaseFunction();
      return population;
    }
  }

  // The values at the cycle's percents, as ValueAtCyclePercent gives them: the cycle's range is
  // found once for all points.
  VEventContext* context = cycle_index >= 0 ? other->GetEventContext() : nullptr;
  const VRange range = context ? context->GetCycleRange(cycle_index, false) : VRange();
  if (range.IsSet()) {
    const double start = range.GetMinimum();
    const double length = range.GetMaximum() - start;
    // A series without deviations of its own has none to give at any point (a function on it
    // would hand out its values as deviations).
    const bool other_has_deviation = other->HasDeviation();
    for (int32_t i = 0; i < point_count; ++i) {
      const double percent = point_count > 1 ? i * 100.0 / (point_count - 1) : 0.0;
      const double time = start + length * percent * 0.01;
      const VType& value = other->InterpolatedValueAtTime(time, false);
      if (!value.IsSet()) continue;
      if (!other_has_deviation) {
        AccumulateAt(i, value, weight, nullptr, add);
        continue;
      }
      // The value is kept apart: the series gives its deviation in the same place.
      const std::unique_ptr<VType> kept = value.Clone();
      const VType& spread = other->InterpolatedValueAtTime(time, true);
      AccumulateAt(i, *kept, weight, spread.IsSet() ? &spread : nullptr, add);
    }
  }
  SetPopulation(population + (add ? weight : -weight));
  other->ReleaseFunction();
  return GetPopulationValue();
}

void VDataTimeSeries::ClearValues() {
  const bool had_deviations = HasDeviation();
  ClearStoredValues();
  SetHasDeviations(had_deviations);
  SetPopulation(0);
}

void VDataTimeSeries::SetProperty(const std::string& name, const std::string& name_prefix,
                                  const VType* value) {
  if (!value) return;
  if (!name_prefix.empty() && GetDisplayName().compare(0, name_prefix.size(), name_prefix) != 0)
    return;
  const auto* range = dynamic_cast<const VRange*>(value);
  const auto* number = dynamic_cast<const VDouble*>(value);
  if (name == "TimePeriod") {
    if (range) {
      time_range_.AssignRange(*range);
    } else if (number) {
      const double d = number->GetValue();
      time_range_.SetUnit(number->GetUnit());
      time_range_.Set(std::min(d, 0.0), std::max(d, 0.0));
    }
  }
  if (name == "FrameRange") {
    if (range) {
      SetFrameRange(range->GetMinimum(), range->GetMaximum());
    } else if (number) {
      const double d = number->GetValue();
      SetFrameRange(std::min(d, 0.0), std::max(d, 0.0));
    }
  }
}

void VDataTimeSeries::SetFrameRange(double fmin, double fmax) {
  const double tmin = time_range_.GetMinimum();
  const double tmax = time_range_.GetMaximum();
  // A range without width in frames or in time has no sampling to describe.
  if (fmax == fmin || tmax == tmin) return;
  const double scale = (fmax - fmin) / (tmax - tmin);
  const double offset = (tmin * fmax - tmax * fmin) / (fmax - fmin);
  VUnitHold unit = VUnitHold::Adopt(std::unique_ptr<VUnit>(VUnitManager::Instance().MakeCustomUnit(
      plat::res::load_string(resources::ids::kQuantityTime),
      plat::res::load_string(resources::ids::kUnitNameSamples), "", scale, offset, false,
      nullptr)));
  if (!unit) return;
  VUnit* made = unit.get();
  ReplaceOwnTimeUnit(std::move(unit));
  time_range_.SetUnit(made);
}

void VDataTimeSeries::Write(VObjectStreamer& stream) {
  stream.WriteByte(kSeriesRecordVersion);
  VDataMultipleValue::Write(stream);
  bounds_.Write(stream);
  time_range_.Write(stream);
  VUnitManager::Instance().WriteUnit(own_time_unit_.get(), stream);
}

void VDataTimeSeries::Read(VObjectStreamer& stream) {
  bool stored = true;
  bool has_deviations = false;
  int32_t count = 0;
  // The heads of the current versions, as nearly every file holds them, are one run.
  if (ReadCurrentHeadWith(
          stream, std::array<uint8_t, 2>{kSeriesRecordVersion, VDataMultipleValue::kRecordVersion},
          stored, has_deviations, count)) {
    ReadAfterHead(stream, stored, has_deviations, count);
  } else {
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != kSeriesRecordVersion) stream.FailUnknownVersion(version);
    VDataMultipleValue::Read(stream);
  }
  bounds_.Read(stream);
  time_range_.Read(stream);
  VUnitHold unit = VUnitManager::Instance().ReadSharedUnit(stream);
  if (unit.get() && unit.get()->IsCounted() && unit.get()->IsTime()) {
    ReplaceOwnTimeUnit(std::move(unit));
    // The range read its own copy of the unit; it follows the series' unit from now on.
    time_range_.SetUnit(own_time_unit_.get());
    return;
  }
  ReplaceOwnTimeUnit(VUnitHold());
}

// ---------------------------------------------------------------- spreadsheet export

void VDataTimeSeries::PutExcelCell(std::vector<plat::office::Variant>& cells, size_t row,
                                   double value) {
  if (std::isnan(value))
    cells.at(row) = std::string();
  else
    cells.at(row) = value;
}

namespace {

// One coordinate of a sample: the number of a scalar, a component of a vector. NaN when the
// sample has no value.
double Coordinate(const VType& sample, int32_t component) {
  if (!sample.IsSet()) return std::nan("");
  if (component < 0) return sample.AsDouble();
  const C3Vector v = sample.AsVVector().GetVector();
  return component == 0 ? v.x : component == 1 ? v.y : v.z;
}

}  // namespace

bool VDataTimeSeries::SamplesAround(double time) const {
  const double position = FramePosition(time);
  if (!(position >= 0)) return false;
  const auto lower = static_cast<int32_t>(std::floor(position));
  const auto upper = static_cast<int32_t>(std::ceil(position));
  return GetSample(lower, false).IsSet() && (upper == lower || GetSample(upper, false).IsSet());
}

void VDataTimeSeries::WriteToExcel(VExcelExport& target, int32_t component) {
  // The function attached for the export (or before it) goes with the export, however it ends.
  struct FunctionRelease {
    VDataTimeSeries& series;
    ~FunctionRelease() { series.ReleaseFunction(); }
  } release{*this};

  // Raw EMG is exported enveloped, unless the signals are enveloped already.
  VTreeNode* owner = GetParent();
  if (!VPreferences::Instance().assume_enveloped_emg && owner &&
      owner->GetElementType() == element_type::kAnalogueData && !HasDeviation()) {
    if (VDataFunctionBase* envelope = VDataModelServices::Get().CreateEnvelopeFunction())
      SetFunction(envelope);
  }

  target.SetErrorText(plat::res::load_string(resources::ids::kExcelCannotWriteData));
  std::string column_name = GetDisplayName();
  if (component >= 0) column_name += " (" + std::to_string(component + 1) + ")";
  const bool deviations = HasDeviation();
  const int32_t column = target.FindIndex(column_name, deviations);
  if (column < 0) return;

  // The time ranges whose resampled curves are averaged: the cycles of the series' context
  // included for its kind of data (the first alone unless the preferences export the average of
  // the nominated cycles), else the whole series.
  std::vector<std::pair<double, double>> ranges;
  if (VEventContext* context = GetEventContext()) {
    const int32_t mask =
        IsKineticData() ? VEventContext::kExcludedMask : VEventContext::kHiddenMask;
    const bool all_included =
        VPreferences::Instance().GetNominatedCyclesOption(VPreferences::kNominatedForExport) != 0;
    const int32_t cycles = context->GetCycleCount();
    for (int32_t n = 0; n < cycles; ++n) {
      if (!context->IsCycleIncluded(n, mask)) continue;
      const VRange range = context->GetCycleRange(n, false);
      if (!range.IsSet()) continue;
      ranges.emplace_back(range.GetMinimum(), range.GetMaximum());
      if (!all_included) break;
    }
    target.SetCell(deviations ? target.GetNormalSheet() : target.GetDataSheet(),
                   target.GetContextRow(), column, context->GetDisplayName());
  } else {
    ranges.emplace_back(GetRange().GetMinimum(), GetRange().GetMaximum());
  }
  target.SetProgressText(column_name);

  const int32_t elements = std::max(target.GetElementCount(), 0);
  const size_t rows = static_cast<size_t>(elements) + 1;
  std::vector<plat::office::Variant> lower(rows);
  std::vector<plat::office::Variant> upper(deviations ? rows : 0);
  const std::string class_name = GetClassName();
  if (class_name == "VDataTimeDoubles" || class_name == "VDataTimeVectors") {
    VUnit* unit = GetUnit();
    const bool keep_base = VPreferences::Instance().export_in_newton_metres != 0 &&
                           dynamic_cast<VUnitMoment*>(unit) != nullptr;
    for (size_t j = 0; j < rows; ++j) {
      double sum = 0.0;
      double deviation_sum = 0.0;
      int32_t count = 0;
      for (const auto& [start, end] : ranges) {
        const double t =
            elements > 0 ? start + (end - start) * static_cast<double>(j) / elements : start;
        // A time between two frames of which one holds no sample lies in a gap of the curve:
        // the row is left empty there, as the graph leaves it, rather than given a line drawn
        // across the gap.
        if (!SamplesAround(t)) continue;
        const double value = Coordinate(InterpolatedValueAtTime(t, false), component);
        if (std::isnan(value)) continue;
        sum += value;
        if (deviations) {
          const double deviation = Coordinate(InterpolatedValueAtTime(t, true), component);
          if (!std::isnan(deviation)) deviation_sum += deviation;
        }
        ++count;
      }
      double mean = count > 0 ? sum / count : std::nan("");
      double deviation = count > 0 ? deviation_sum / count : std::nan("");
      if (!keep_base && unit) {
        mean = unit->FromBase(mean);
        deviation = unit->FromBase(deviation);
      }
      if (!deviations) {
        PutExcelCell(lower, j, mean);
      } else {
        PutExcelCell(lower, j, mean - deviation);
        PutExcelCell(upper, j, mean + deviation);
      }
    }
  }

  VUnit* unit = GetUnit();
  std::string unit_name = SheetUnitText(unit);
  // Moments kept in newton metres are named so, per kilogram for a relative moment.
  if (VPreferences::Instance().export_in_newton_metres != 0 &&
      dynamic_cast<VUnitMoment*>(unit) != nullptr)
    unit_name = unit_name.ends_with("/kg") ? "Nm/kg" : "Nm";
  if (!deviations) {
    target.SetColumn(target.GetDataSheet(), target.GetFirstDataRow(), column, lower);
    target.SetCell(target.GetDataSheet(), target.GetUnitRow(), column, unit_name);
    return;
  }
  // Normals take two columns: the lower limits before the upper ones.
  if (column == 1) {
    plat::prompt::message_box(resources::ids::kDataExcelTooFewColumns, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  VExcelExport::Worksheet* sheet = target.GetNormalSheet();
  target.SetColumn(sheet, target.GetFirstDataRow(), column - 1, lower);
  target.SetCell(sheet, target.GetUnitRow(), column - 1, unit_name);
  target.SetColumn(sheet, target.GetFirstDataRow(), column, upper);
  target.SetCell(sheet, target.GetUnitRow(), column, unit_name);
}
