#pragma once
// The data object of the joint that links a segment to its parent segment (element type 51),
// held by the segment's folder: the VKinematicJoint model data (made with type 5, not yet
// typed) and the series it follows. Its value at the model frame is the joint's pose built from
// its current parameter values; at measured frames it has none.
//
// Record (version 1): version byte, the time-series record, type (i32), bounded flag, the value
// records of position and orientation (VVectorGaussian), Euler order (u32), lower bounds, upper
// bounds and mean (vectors), covariance (matrix), T values (vector), T given (bit list), labels
// (string list), signs (bit list), the source reference, the three axes as nine doubles. The
// type is applied before the per-parameter fields are read, so that they replace freshly sized
// ones. A stored source path that finds no series is kept, tried again when references are
// resolved and written back until a source takes its place.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "subjectmodel/VKinematicJoint.h"
#include "subjectmodel/VModelLink.h"

class VDataJoint : public VDataTimeSeries, public VKinematicJoint {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataJoint();

  VData* GetSource() const { return source_.Get(); }
  // Stops depending on the old source and depends on the new one (null allowed).
  void SetSource(VData* source);
  const std::optional<std::string>& GetPendingSourcePath() const { return pending_path_; }

  // A replaced (by another series) or vanished source is followed or forgotten, then the
  // change goes on.
  int Update(int code, VHint* hint) override;
  void BuildContextMenu(plat::menu::Menu&) override {}
  VVisual* CreateVisual(uint32_t, VVisual*) override { return nullptr; }
  // Tries a stored path not yet resolved; always true.
  bool ResolveReferences() override;
  // Parameters that drive the joint do not count.
  bool HasNoDependents() const override;
  std::string GetDescription() const override;
  // The Segment folder in the node's subtree, then the Joint folder in it.
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;
  std::string GetDisplayText(bool with_name, bool with_unit) const override;

  int32_t GetValueCount() const override { return 1; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  // At the model frame the pose of the current values: rotations about axes 0 to 2 in turn for
  // the first three parameters, translations for parameters 4 to 6. No value at other frames.
  const VType& GetValueAt(int32_t frame) const override;
  const VType& GetDeviationAt(int32_t frame) const override;
  // The source's unit; the default unit without a source.
  VUnit* GetUnit() const override;
  // The source's own frame unit; without one the time range's unit (seconds).
  VUnit* GetTimeUnit() const override;

  std::string GetClassName() const override { return "VDataJoint"; }
  // A duplicate: the name, type, model data and source.
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataJoint() override;

 private:
  VModelLink source_;
  std::optional<std::string> pending_path_;
  mutable VMatrix pose_;
};
