#pragma once
// The data object of one body segment of a subject's kinematic model (element type 48), held by
// its segment folder: the VKinematicSegment model data and the names of the trajectories that
// define the segment, told apart by their last letter (O origin; A, L, P the axes). Its value at
// a frame is the segment's pose (a VMatrix, "m"): at measured frames built from the four
// defining trajectories, at the model frame from the model alone (which relies on the
// normalised form of the model data).
//
// Record (version 1): version byte, the time-series record, the value records of size
// (VDoubleGaussian), position and orientation (VVectorGaussian), bounds minimum and maximum,
// mass (VDouble), mass centre, inertia and colour (VVector), then the marker-name count (i32)
// and the names. The defining trajectories are resolved again after reading and writing.
//
// User-interface thread only.

#include <array>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VModelLink.h"

class C3Matrix;

class VDataSegment : public VKinematicSegment, public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;
  // The slots of the defining trajectories.
  enum EMarker { kMarkerO = 0, kMarkerA = 1, kMarkerL = 2, kMarkerP = 3 };

  VDataSegment();

  // The model's bounds (two corners) and the data object's bounding box are both asked for.
  using VDataTimeSeries::GetBounds;
  using VKinematicSegment::GetBounds;

  const std::vector<std::string>& GetMarkerNames() const { return marker_names_; }
  void SetMarkerNames(const std::vector<std::string>& names) { marker_names_ = names; }
  VData* GetMarker(EMarker slot) const { return markers_[slot]->Get(); }
  void SetMarkerO(VData* marker) { markers_[kMarkerO]->Set(marker); }
  void SetMarkerA(VData* marker) { markers_[kMarkerA]->Set(marker); }
  void SetMarkerL(VData* marker) { markers_[kMarkerL]->Set(marker); }
  void SetMarkerP(VData* marker) { markers_[kMarkerP]->Set(marker); }
  // Fills the empty slots from the first four marker names, looked up among the data of the
  // subject above the segment's folder and, where a name is not one of them, in the subject's
  // "Trajectories" folder, where a trial's import puts its markers: a trajectory whose name ends in
  // "O", "P", "L" or "A" (in that order of trial) fills that slot when it is still empty. The
  // segment's time range and bounds take in each trajectory linked.
  void ResolveMarkers();

  // A replaced (by another series) or vanished defining trajectory is followed or forgotten,
  // then the change goes on.
  int Update(int code, VHint* hint) override;
  void BuildContextMenu(plat::menu::Menu&) override {}
  // Graph (kind 2): a trace through the attached function. Workspace (kind 1): the segment's
  // 3-D visual (VSubjectModelServices), unless one already observes it. Other kinds: none.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // With marker names: ResolveMarkers. Always true.
  bool ResolveReferences() override;
  // Parameters that drive the segment do not count.
  bool HasNoDependents() const override;
  std::string GetDescription() const override;
  // The first Segment folder in the node's subtree (made when missing).
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;
  std::string GetDisplayText(bool with_name, bool with_unit) const override;

  int32_t GetValueCount() const override { return 1; }
  // The pose is computed from the model; nothing is stored.
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  // The pose at the frame (see above); no value at a measured frame unless all four defining
  // trajectories have one.
  const VType& GetValueAt(int32_t frame) const override;
  const VType& GetDeviationAt(int32_t frame) const override;
  VUnit* GetUnit() const override;
  // The origin trajectory (O)'s own frame unit; without one the time range's unit (seconds).
  VUnit* GetTimeUnit() const override;

  // The pose given by the model alone; false (and the identity) outside a segment folder.
  bool ComputeModelPose(C3Matrix& pose) const;

  std::string GetClassName() const override { return "VDataSegment"; }
  // A duplicate: the name, the model data and the marker names; markers resolved again.
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataSegment() override;

 private:
  void FillSlot(EMarker slot, VData* marker);

  std::vector<std::string> marker_names_;
  std::array<std::unique_ptr<VModelLink>, 4> markers_;
  mutable VMatrix pose_;
};
