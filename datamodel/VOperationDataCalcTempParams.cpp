#include "datamodel/VOperationDataCalcTempParams.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleMean.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

constexpr uint32_t kFootContact = 1;
constexpr uint32_t kFootOff = 2;

VDataTimeSeries* FindSeries(VTreeNode& node, const std::string& name) {
  return dynamic_cast<VDataTimeSeries*>(node.FindData(name, false, true));
}

VDataSingleValue* FindSingleValue(VTreeNode& node, const std::string& name) {
  return dynamic_cast<VDataSingleValue*>(node.FindData(name, false, true));
}

std::optional<C3Vector> PositionAt(VDataTimeSeries* series, double time) {
  if (!series) return std::nullopt;
  // The series hands back a reused value: the position is copied out at once.
  const VType& value = series->ValueAtTime(time);
  if (!value.IsSet()) return std::nullopt;
  const VVector vector = value.AsVVector();
  if (!vector.IsSet()) return std::nullopt;
  return vector.GetVector();
}

std::optional<double> EventIn(const VEventContext* context, uint32_t kind, const VRange& range) {
  if (!context) return std::nullopt;
  const VDouble time = context->FindEventInRange(kind, range);
  if (!time.IsSet()) return std::nullopt;
  return time.GetValue();
}

// The unit a stored parameter is re-expressed in; null: it keeps its own.
VUnit* PreferenceUnit(int32_t index, const STemporalUnits& units) {
  const VUnitManager& manager = VUnitManager::Instance();
  const VPreferences& preferences = VPreferences::Instance();
  switch (index) {
    case VTemporalParameters::kStrideTime:
    case VTemporalParameters::kStepWidth:
    case VTemporalParameters::kLimpIndex:
      return nullptr;
    case VTemporalParameters::kStrideLength:
    case VTemporalParameters::kStepLength:
      return manager.FindUnit(preferences.stride_step_length_unit);
    default:
      return VTemporalParameters::GetUnit(index, units);
  }
}

// A number stored in one unit can be shown in another only when both measure one quantity; a
// value stored without a unit takes any.
bool CanShowIn(const VType& value, const VUnit* unit) {
  const VUnit* own = value.GetUnit();
  if (own == unit) return true;
  if (own == VUnitManager::GetDefaultUnit()) return true;
  return own->IsQuantity(unit->GetQuantityName());
}

void ReExpress(VDataSingleValue& data, VUnit* unit) {
  if (!data.HasValues()) return;
  const VType& stored = data.GetValueAt(0);
  if (!CanShowIn(stored, unit)) return;
  std::unique_ptr<VType> value = stored.Clone();
  value->SetUnit(unit);
  std::unique_ptr<VType> deviation;
  if (data.HasDeviation()) {
    deviation = data.GetDeviationAt(0).Clone();
    if (CanShowIn(*deviation, unit)) deviation->SetUnit(unit);
  }
  data.SetValueAt(0, std::move(value), std::move(deviation));
}

// The names of the values the last run worked out, one a line, kept with the Analysis folder
// (and saved with it): they are the program's own, told apart from the values the trial came
// with under the same names.
constexpr const char* kComputedAttribute = "ComputedParameters";

void RememberComputed(VTreeNode& analysis, const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) lines += name + "\n";
  if (lines.empty()) {
    analysis.RemoveAttribute(kComputedAttribute);
  } else {
    analysis.SetAttribute(kComputedAttribute, lines);
  }
}

// Takes out of the folder the values the last run worked out and forgets them; whether any went.
bool ForgetComputed(VTreeNode& analysis) {
  const std::string lines = analysis.GetAttribute(kComputedAttribute);
  if (lines.empty()) return false;
  analysis.RemoveAttribute(kComputedAttribute);
  std::set<std::string> names;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = std::min(lines.find('\n', at), lines.size());
    names.insert(lines.substr(at, end - at));
    at = end + 1;
  }
  bool removed = false;
  for (int32_t i = analysis.GetDataCount() - 1; i >= 0; --i) {
    VData* data = analysis.GetData(i);
    if (!names.count(data->GetDisplayName())) continue;
    analysis.RemoveElement(data);
    removed = true;
  }
  return removed;
}

VRef<VDataSingleValue> MakeParameterValue(const std::string& name, const VDouble& mean) {
  VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
  data->SetName(name);
  data->SetValueAt(0, std::make_unique<VDouble>(mean), nullptr);
  data->SetPopulation(1);
  return data;
}

}  // namespace

VOperationDataCalcTempParams::VOperationDataCalcTempParams(VTreeNode* node)
    : node_(node), units_(STemporalUnits::FromPreferences(VPreferences::Instance())) {}

VOperationDataCalcTempParams::~VOperationDataCalcTempParams() = default;

VDouble VOperationDataCalcTempParams::RelativeTime(double time, VUnit* unit, const VRange& cycle) {
  return VTemporalParameters::RelativeTime(time, unit, cycle.GetMinimum(), cycle.GetMaximum());
}

STemporalCycle VOperationDataCalcTempParams::GatherCycle(const VRange& range, VEventContext& own,
                                                         VEventContext* opposite,
                                                         VDataTimeSeries* own_foot,
                                                         VDataTimeSeries* opposite_foot) {
  STemporalCycle cycle;
  cycle.start = range.GetMinimum();
  cycle.end = range.GetMaximum();
  cycle.opposite_foot_off = EventIn(opposite, kFootOff, range);
  cycle.opposite_foot_contact = EventIn(opposite, kFootContact, range);
  cycle.foot_off = EventIn(&own, kFootOff, range);
  cycle.own_at_start = PositionAt(own_foot, cycle.start);
  cycle.own_at_end = PositionAt(own_foot, cycle.end);
  if (cycle.opposite_foot_contact) {
    cycle.opposite_at_contact = PositionAt(opposite_foot, *cycle.opposite_foot_contact);
  }
  return cycle;
}

VDouble VOperationDataCalcTempParams::ComputeParameter(int32_t index, VEventContext& own,
                                                       VEventContext* opposite, int32_t cycle,
                                                       VDataTimeSeries* own_foot,
                                                       VDataTimeSeries* opposite_foot) const {
  // A context facing itself has no opposite side (both foot markers in one context).
  if (opposite == &own && VTemporalParameters::NeedsOppositeContext(index)) return VDouble();
  if (cycle < 0) return VDouble();
  const VRange range = own.GetCycleRange(cycle, false);
  if (!range.IsSet()) return VDouble();
  return VTemporalParameters::Compute(
      index, GatherCycle(range, own, opposite, own_foot, opposite_foot), units_);
}

VTreeNode* VOperationDataCalcTempParams::EnsureAnalysisFolder(VTreeNode& node, bool* made) {
  if (made) *made = false;
  if (VTreeNode* analysis = node.FindNodeOfType(element_type::kAnalysis)) return analysis;
  if (node.GetChildCount() == 0 && node.GetDataCount() == 0) return nullptr;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kAnalysis);
  node.AddChild(folder.get(), true);
  if (made) *made = true;
  return folder.get();
}

void VOperationDataCalcTempParams::Redo() {
  if (!node_) return;
  VTreeNode& node = *node_;
  const VPreferences& preferences = VPreferences::Instance();
  units_ = STemporalUnits::FromPreferences(preferences);
  const bool every_cycle =
      preferences.GetNominatedCyclesOption(VPreferences::kNominatedForTemporal) != 0;

  // Every trial that holds data gets its Analysis folder, empty until its parameters can be
  // computed: its Properties are where the foot markers are named, so a trial whose markers have
  // other names than the options say still leads to them. A trial that holds nothing (its file
  // gave nothing) stays empty; it has no foot markers either. A run that stops before the
  // parameters still shows the folder it made.
  bool made_analysis = false;
  VTreeNode* analysis = EnsureAnalysisFolder(node, &made_analysis);
  const auto show_made_folder = [&node, made_analysis] {
    if (!made_analysis) return;
    if (VDataSource* source = node.GetDataSource()) source->UpdateDataBar(&node, false);
  };

  VDataTimeSeries* left = FindSeries(node, preferences.left_foot_marker);
  VDataTimeSeries* right = FindSeries(node, preferences.right_foot_marker);
  VEventContext* left_context = left ? left->GetEventContext() : nullptr;
  VEventContext* right_context = right ? right->GetEventContext() : nullptr;
  const bool with_feet = left && right && (left_context || right_context);

  VTreeNode* events = node.FindNodeOfType(element_type::kEvents);
  if (!events) {
    if (VTreeNode* trial = node.FindAncestorOfType(element_type::kFile)) {
      events = trial->FindNodeOfType(element_type::kEvents);
    }
  }
  std::vector<VRef<VEventContext>> contexts;
  for (int32_t i = 0; events && i < events->GetChildCount(); ++i) {
    VTreeNode* child = events->GetChild(i);
    if (child->GetElementType() != element_type::kContext) continue;
    if (auto* context = dynamic_cast<VEventContext*>(child)) contexts.emplace_back(context);
  }
  // Without the foot markers, a trial whose contexts hold gait cycles still has the parameters
  // its events give alone (cadence, stride time, foot off); the rest are missing, never the
  // numbers an earlier computation left. Only a trial without cycles keeps the parameters that
  // came with it, re-expressed.
  const bool with_events =
      std::any_of(contexts.begin(), contexts.end(),
                  [](const VRef<VEventContext>& context) { return context->GetCycleCount() > 0; });
  // Without a gait cycle nothing is worked out, and what an earlier run worked out from cycles
  // that are no more goes: the values the trial came with stay.
  const auto drop_computed = [&node, analysis, made_analysis] {
    if (!ForgetComputed(*analysis) || made_analysis) return;
    if (VDataSource* source = node.GetDataSource()) source->UpdateDataBar(analysis, false);
  };
  if (!with_feet) {
    if (!with_events) {
      if (analysis) drop_computed();
      ApplyPreferenceUnits();
      show_made_folder();
      return;
    }
    left = right = nullptr;
    left_context = right_context = nullptr;
  }
  if (contexts.empty()) {
    if (analysis) drop_computed();
    show_made_folder();
    return;
  }

  if (with_feet) {
    analysis->DeleteContents();
  } else {
    // What an earlier computation named for these contexts goes, whether or not it comes back;
    // parameters stored under other names (LCadence, a whole trial's Walking Speed) stay.
    std::set<std::string> named{VTemporalParameters::GetName(VTemporalParameters::kCadence)};
    for (const VRef<VEventContext>& context : contexts) {
      for (int32_t index = 0; index < VTemporalParameters::kCount; ++index)
        named.insert(context->GetDisplayName() + " " + VTemporalParameters::GetName(index));
    }
    ForgetComputed(*analysis);
    for (int32_t i = analysis->GetDataCount() - 1; i >= 0; --i) {
      VData* data = analysis->GetData(i);
      if (named.count(data->GetDisplayName())) analysis->RemoveElement(data);
    }
    ApplyPreferenceUnits();
  }
  std::vector<std::string> computed;
  VDoubleMean cadence;
  for (int32_t index = 0; index < VTemporalParameters::kCount; ++index) {
    for (const VRef<VEventContext>& held : contexts) {
      VEventContext& context = *held;
      VEventContext* opposite = nullptr;
      VDataTimeSeries* own_foot = nullptr;
      VDataTimeSeries* opposite_foot = nullptr;
      if (&context == left_context) {
        opposite = right_context;
        own_foot = left;
        opposite_foot = right;
      }
      // Both markers in one context: this rule comes second and wins.
      if (&context == right_context) {
        opposite = left_context;
        own_foot = right;
        opposite_foot = left;
      }

      VDoubleMean mean;
      const int32_t cycles = context.GetCycleCount();
      for (int32_t n = 0; n < cycles; ++n) {
        if (!context.IsCycleIncluded(n, VEventContext::kHiddenMask)) continue;
        mean.Add(ComputeParameter(index, context, opposite, n, own_foot, opposite_foot));
        if (!every_cycle) break;
      }
      if (!mean.HasValue()) continue;
      const VDouble context_mean = mean.GetMean();
      const std::string name = context.GetDisplayName() + " " + VTemporalParameters::GetName(index);
      analysis->AddData(MakeParameterValue(name, context_mean).get());
      computed.push_back(name);
      if (index == VTemporalParameters::kCadence) cadence.Add(context_mean);
    }
  }
  if (cadence.HasValue()) {
    analysis->AddData(
        MakeParameterValue(VTemporalParameters::GetName(VTemporalParameters::kCadence),
                           cadence.GetMean())
            .get());
    computed.push_back(VTemporalParameters::GetName(VTemporalParameters::kCadence));
  }
  RememberComputed(*analysis, computed);
  if (VDataSource* source = node.GetDataSource()) source->UpdateDataBar(analysis, false);
}

void VOperationDataCalcTempParams::ApplyPreferenceUnits() {
  if (!node_) return;
  units_ = STemporalUnits::FromPreferences(VPreferences::Instance());
  for (int32_t index = 0; index < VTemporalParameters::kCount; ++index) {
    const std::string name = VTemporalParameters::GetName(index);
    bool sided = false;
    VDataSingleValue* data = FindSingleValue(*node_, name);
    if (!data) {
      data = FindSingleValue(*node_, "L" + name);
      sided = data != nullptr;
    }
    if (!data) continue;
    VUnit* unit = PreferenceUnit(index, units_);
    if (!unit) continue;
    ReExpress(*data, unit);
    if (!sided) continue;
    if (VDataSingleValue* right = FindSingleValue(*node_, "R" + name)) ReExpress(*right, unit);
  }
}

std::vector<std::string> VOperationDataCalcTempParams::MissingFootMarkers(VTreeNode& trial) {
  VTreeNode* subject = trial.FindNodeOfType(element_type::kSubjectData);
  VTreeNode& node = subject ? *subject : trial;
  const VPreferences& preferences = VPreferences::Instance();
  std::vector<std::string> missing;
  for (const std::string& name : {preferences.left_foot_marker, preferences.right_foot_marker}) {
    if (!FindSeries(node, name)) missing.push_back(name);
  }
  return missing;
}
