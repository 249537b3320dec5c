// The temporal parameters of one cycle of an event context, as event-bar labels and text
// fields show them for the cycle under the cursor.
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperationDataCalcTempParams.h"
#include "datamodel/VRange.h"
#include "datamodel/VTemporalParameters.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

// The dynamic_cast turns data of the right name but another type into null, so callers need only
// one null test for a missing folder, missing data and data that is no time series.
VDataTimeSeries* FindSeriesInFolder(VTreeNode* folder, const std::string& name) {
  if (!folder) return nullptr;
  return dynamic_cast<VDataTimeSeries*>(folder->FindData(name, false, true));
}

// A value stored with the trial: "Left Cadence", "LCadence", then "Cadence".
const VData* FindStoredParameter(VTreeNode& analysis, const std::string& context,
                                 const std::string& parameter) {
  // The order runs from the most specific name to the least, so the bare parameter name answers
  // only when neither name with the side is stored. An empty context has no first letter to take,
  // so its second name is already the bare parameter.
  const std::string names[] = {
      context + " " + parameter,
      context.empty() ? parameter : context.substr(0, 1) + parameter,
      parameter,
  };
  for (const std::string& name : names) {
    if (const VData* data = analysis.FindData(name, false, true)) return data;
  }
  return nullptr;
}

}  // namespace

// Works through its sources in order: a stored value, then a computation with the context of the
// other foot's marker series as the opposite side, then one with the sibling context of the other
// side's name. An unset result comes back for a parameter outside 0 to kCount - 1 or a context
// that is not below a trial.
VDouble VEventContext::GetTemporalParameter(int32_t parameter, const VRange& range) {
  if (parameter < 0 || parameter >= VTemporalParameters::kCount) return VDouble();
  VTreeNode* trial = FindAncestorOfType(element_type::kFile);
  if (!trial) return VDouble();

  const VPreferences& preferences = VPreferences::Instance();
  VDataTimeSeries* left = nullptr;
  VDataTimeSeries* right = nullptr;
  if (VTreeNode* subject = trial->FindNodeOfType(element_type::kSubjectData)) {
    left = FindSeriesInFolder(subject, preferences.left_foot_marker);
    // Stored values are looked up only in a trial without a subject data folder. A hit is returned
    // at once and ignores the range, so every cycle shows the same stored value.
    right = FindSeriesInFolder(subject, preferences.right_foot_marker);
  } else if (VTreeNode* analysis = trial->FindNodeOfType(element_type::kAnalysis)) {
    const VData* stored =
        FindStoredParameter(*analysis, GetDisplayName(), VTemporalParameters::GetName(parameter));
    if (stored) return stored->GetValueAt(0).AsVDouble();
  }
  // Both series are looked up again even if one was found, so that left and right come from the
  // same folder and are not mixed.
  if (!left || !right) {
    left = FindSeriesInFolder(trial, preferences.left_foot_marker);
    right = FindSeriesInFolder(trial, preferences.right_foot_marker);
  }

  VDataTimeSeries* own_foot = nullptr;
  VDataTimeSeries* opposite_foot = nullptr;
  if (left && right) {
    VEventContext* opposite = nullptr;
    // The side is decided by which foot's series has this context as its event context, not by the
    // context's name.
    if (left->GetEventContext() == this) {
      own_foot = left;
      opposite_foot = right;
      opposite = right->GetEventContext();
    }
    if (right->GetEventContext() == this) {
      own_foot = right;
      opposite_foot = left;
      opposite = left->GetEventContext();
    }
    // When the other foot's series has no context, control falls through to the search by name,
    // with own_foot and opposite_foot still set.
    if (opposite) {
      return ComputeTemporalParameter(parameter, range, opposite, own_foot, opposite_foot);
    }
  }

  // The sibling of the other side.
  VEventContext* opposite = nullptr;
  // The names compared are the loaded resource strings. A context that is neither the left nor the
  // right one leaves opposite null, and the computation still runs with that null.
  if (VTreeNode* parent = GetParent()) {
    namespace ids = resources::ids;
    const std::string left_name = plat::res::load_string(ids::kContextLeft);
    const std::string right_name = plat::res::load_string(ids::kContextRight);
    if (parent->FindNode(left_name, true) == this) {
      opposite = dynamic_cast<VEventContext*>(parent->FindNode(right_name, true));
    } else if (parent->FindNode(right_name, true) == this) {
      opposite = dynamic_cast<VEventContext*>(parent->FindNode(left_name, true));
    }
  }
  return ComputeTemporalParameter(parameter, range, opposite, own_foot, opposite_foot);
}

VDouble VEventContext::GetCycleParameter(int32_t parameter, int32_t cycle) {
  if (cycle < 0) return VDouble();
  return GetTemporalParameter(parameter, GetCycleRange(cycle, false));
}

// Differs from GetCycleParameter only in how the cycle is picked. If no cycle is found at the
// time, the unset range ends in an unset result in ComputeTemporalParameter.
VDouble VEventContext::GetCycleParameterAtTime(int32_t parameter, double time) {
  return GetTemporalParameter(parameter, GetCycleRangeAtTime(time, nullptr, kHiddenMask));
}

VDouble VEventContext::ComputeTemporalParameter(int32_t parameter, const VRange& range,
                                                VEventContext* opposite, VDataTimeSeries* own_foot,
                                                VDataTimeSeries* opposite_foot) {
  // A range without a value has no limits to compute from.
  if (!range.IsSet()) return VDouble();
  // The units are read from the preferences at each call, so a changed preference shows in the
  // next value computed.
  return VTemporalParameters::Compute(
      parameter,
      VOperationDataCalcTempParams::GatherCycle(range, *this, opposite, own_foot, opposite_foot),
      STemporalUnits::FromPreferences(VPreferences::Instance()));
}
