#pragma once
// Computes the temporal parameters of gait of a trial into its Analysis folder: for every event
// context of the trial's Events folder and every parameter, the mean over the context's cycles
// (or its first cycle, unless the preference "Calculate Temporal params using average of
// nominated cycles" is on) as a single value named by the context and the parameter ("Left
// Cadence"), and the overall "Cadence", the mean of the contexts' mean cadences.
//
// The own and opposite sides come from the foot markers the temporal preferences name
// ("LeftFootMarker", "RightFootMarker"): the context of the left marker's series has the right
// marker's context as its opposite side, and the other way round. Without both markers, or when
// neither has a context, the parameters already in the trial (imported with it) are re-expressed
// in the preference units instead. Either way a trial that holds data is left with an Analysis
// folder (made empty when it had none), the folder whose Properties name the foot markers. The
// folder remembers (and saves) the names of the values a run worked out; a run that finds no
// gait cycle takes those out, so none is left from cycles that are no more, while the values the
// trial came with stay.
//
// Built by its caller (VTreeNode::CalcTemporalParameters) for the trial's Subject Data folder or
// the trial, run once and let go. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VOperationData.h"
#include "datamodel/VRef.h"
#include "datamodel/VTemporalParameters.h"

class VDataTimeSeries;
class VDouble;
class VEventContext;
class VRange;
class VTreeNode;
class VUnit;

class VOperationDataCalcTempParams : public VOperationData {
 public:
  explicit VOperationDataCalcTempParams(VTreeNode* node);
  ~VOperationDataCalcTempParams() override;

  void Redo() override;

  // Parameter `index` of cycle n of the own context: no value when the cycle does not exist,
  // when an input it needs is missing, and for the parameters of the opposite side when the
  // opposite context is the own context.
  VDouble ComputeParameter(int32_t index, VEventContext& own, VEventContext* opposite,
                           int32_t cycle, VDataTimeSeries* own_foot,
                           VDataTimeSeries* opposite_foot) const;
  // The time expressed for the unit: percent of the cycle for "%", else seconds from its start.
  static VDouble RelativeTime(double time, VUnit* unit, const VRange& cycle);
  // The events and foot positions the formulas need for one cycle range: the opposite side's
  // foot off and contact and the own foot off inside the range, the own foot at its start and
  // end and the opposite foot at the opposite contact.
  static STemporalCycle GatherCycle(const VRange& range, VEventContext& own,
                                    VEventContext* opposite, VDataTimeSeries* own_foot,
                                    VDataTimeSeries* opposite_foot);

  // Re-expresses the parameters stored in the node ("Cadence", else "LCadence" and then
  // "RCadence") in the preference units. A stored value whose unit measures another quantity
  // than the preference's unit keeps its unit: its number could not be read in the new one.
  void ApplyPreferenceUnits();

  VTreeNode* GetNode() const { return node_.get(); }

  // The foot markers the temporal preferences name that the trial (its Subject Data folder, else
  // the trial) does not hold, left first: empty when it holds both.
  static std::vector<std::string> MissingFootMarkers(VTreeNode& trial);

  // The node's Analysis folder, made when the node holds data and has none: its Properties are
  // where the temporal options are set, so every trial that holds data leads to them. Null for a
  // node that holds nothing; `made` says whether it was made.
  static VTreeNode* EnsureAnalysisFolder(VTreeNode& node, bool* made = nullptr);

 private:
  VRef<VTreeNode> node_;
  STemporalUnits units_;
};
