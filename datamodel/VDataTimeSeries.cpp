#include "datamodel/VDataTimeSeries.h"

#include <array>
#include <cmath>

#include "datamodel/VTraceColourCycle.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VUnit.h"
#include "datamodel/VUnitManager.h"
#include "drawing/VVisualGraphTrace.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

VTraceColourCycle g_trace_colours;

}  // namespace

uint32_t VDataTimeSeries::NextTraceColour() {
  return g_trace_colours.Next();
}

VVisual* VDataTimeSeries::CreateGraphTrace(VDataFunctionBase* function) {
  return new VVisualGraphTrace(this, function, NextTraceColour());
}

VVisual* VDataTimeSeries::AddGraphTrace(VVisual* parent) {
  if (!parent) return nullptr;
  VVisual* trace = CreateGraphTrace(TakeFunction());
  parent->AddChild(trace);
  trace->Release();
  return trace;
}

void VDataTimeSeries::ResetTraceColours() { g_trace_colours.Reset(); }

VDataTimeSeries::VDataTimeSeries(int32_t value_capacity, int32_t deviation_capacity)
    : VDataMultipleValue(value_capacity, deviation_capacity),
      time_range_(0.0, 1.0, VUnitManager::Instance().FindUnit("s")) {}

VDataTimeSeries::~VDataTimeSeries() {
  ReleaseFunction();
  ReplaceOwnTimeUnit(nullptr);
}

VRef<VDataBarElement> VDataTimeSeries::CreateInstance() const {
  return MakeRef<VDataTimeSeries>();
}

void VDataTimeSeries::ReplaceOwnTimeUnit(std::unique_ptr<VUnit> unit) {
  std::unique_ptr<VUnit> previous = std::exchange(own_time_unit_, std::move(unit));
  if (previous) VDataModelServices::Get().RetireUnit(std::move(previous));
}

int VDataTimeSeries::Notify(int code, VHint* hint) {
  constexpr int kCodeReplaced = 44;
  if (code == kCodeReplaced) {
    const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
    // The pointer names the replacing node.
    if (pointer && pointer->GetSender() == this && pointer->GetPointer()) {
      auto* node = static_cast<VObservationNode*>(pointer->GetPointer());
      auto* replacement = dynamic_cast<VDataTimeSeries*>(node);
      if (replacement && replacement != this) replacement->TakeOwnTimeUnit(*this);
    }
  }
  return VDataMultipleValue::Notify(code, hint);
}

void VDataTimeSeries::TakeOwnTimeUnit(VDataTimeSeries& old_series) {
  VUnit* own = own_time_unit_.get();
  VUnit* old_unit = old_series.own_time_unit_.get();
  if (!own || !old_unit) return;
  VUnit* made = VUnitManager::Instance().MakeCustomUnit(
      own->GetQuantityName(), own->GetName(), own->GetSymbol(), own->GetScale(),
      own->GetOffset(), false, old_unit);
  if (made != old_unit) {
    // Another unit came back (the quantities differ): it is ours to free, and nothing changes.
    if (made && !VUnitManager::Instance().Owns(made)) std::unique_ptr<VUnit> discard(made);
    return;
  }
  std::unique_ptr<VUnit> taken = std::move(old_series.own_time_unit_);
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
  // Cycles of an event context narrow the frames examined once event contexts exist; until
  // then every frame counts.
  for (int32_t frame = 0; frame < GetValueCount(); ++frame) {
    if (GetValueAt(frame).IsSet()) return true;
  }
  return false;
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
  std::unique_ptr<VUnit> unit(VUnitManager::Instance().MakeCustomUnit(
      plat::res::load_string(resources::ids::kQuantityTime),
      plat::res::load_string(resources::ids::kUnitNameSamples), "", scale, offset, false,
      nullptr));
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
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
  VDataMultipleValue::Read(stream);
  bounds_.Read(stream);
  time_range_.Read(stream);
  VUnitManager& units = VUnitManager::Instance();
  VUnit* unit = units.ReadUnit(stream, false);
  if (unit && !units.Owns(unit)) {
    std::unique_ptr<VUnit> owned(unit);
    if (owned->IsTime()) {
      ReplaceOwnTimeUnit(std::move(owned));
      // The range read its own copy of the unit; it follows the series' unit from now on.
      time_range_.SetUnit(own_time_unit_.get());
    }
    return;
  }
  ReplaceOwnTimeUnit(nullptr);
}
