#pragma once
// A model marker (element type 52): a point fixed in the segment of its folder (the
// VKinematicMarker model data: position, radius, colour), and the measured trajectory it
// belongs to, found by its label in the subject's Trajectories folder. Its value at a frame is
// its position in the laboratory, with the uncertainty carried through the segment's pose.
//
// Record (version 1): version byte, the time-series record, the value record of the position
// (VVectorGaussian), radius (f64), the value record of the colour (VVector), the source
// reference (the trajectory's key path). The label is not stored. A stored path that finds no
// trajectory when it is read is kept and tried again when references are resolved, and written
// back as long as no trajectory has taken its place, so that a report read without its trial
// loses nothing.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "subjectmodel/VKinematicMarker.h"
#include "subjectmodel/VModelLink.h"

class VDataMarker : public VDataTimeSeries, public VKinematicMarker {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataMarker();

  const std::string& GetLabel() const { return label_; }
  void SetLabel(const std::string& label) { label_ = label; }
  VData* GetSource() const { return source_.Get(); }
  // Stops depending on the old source and depends on the new one (null allowed).
  void SetSource(VData* source);
  // The trajectory named by the label in the first Trajectories folder of the marker's subject;
  // when found it becomes the source and the marker's time range and bounds take in the
  // source's. True when found.
  bool ResolveSource();
  // The stored source path not yet resolved; empty once a source is linked.
  const std::optional<std::string>& GetPendingSourcePath() const { return pending_path_; }
  // The segment node found at the last evaluation.
  VData* GetSegment() const { return segment_; }

  // The live marker of the motion-capture stream this marker follows: the previous one is no
  // longer observed, the new one is (null for none). A source that goes is forgotten.
  void SetRealTimeSource(VData* source);
  VData* GetRealTimeSource() const { return real_time_source_; }

  // A replaced or vanished source is followed or forgotten, then the change goes on.
  int Update(int code, VHint* hint) override;
  void BuildContextMenu(plat::menu::Menu&) override {}
  VVisual* CreateVisual(uint32_t, VVisual*) override { return nullptr; }
  // A stored path not yet resolved is tried first, then, with a label, ResolveSource. Always
  // true: a model marker without a trajectory of its name stays in the model.
  bool ResolveReferences() override;
  // Parameters that drive the marker do not count.
  bool HasNoDependents() const override;
  std::string GetDescription() const override;
  // The Segment folder in the node's subtree, then the Model Marker folder in it.
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;
  std::string GetDisplayText(bool with_name, bool with_unit) const override;

  int32_t GetValueCount() const override { return 1; }
  // The position is computed from the model; nothing is stored.
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  // The model position carried into the laboratory by the pose of the folder's segment at the
  // frame (a VVectorGaussian); without a pose the model position itself. No value outside a
  // segment folder or without a model position.
  const VType& GetValueAt(int32_t frame) const override;
  const VType& GetDeviationAt(int32_t frame) const override;
  // The source's unit; the default unit without a source.
  VUnit* GetUnit() const override;
  // The source's own frame unit; without one the time range's unit (seconds).
  VUnit* GetTimeUnit() const override;

  std::string GetClassName() const override { return "VDataMarker"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMarker() override;

 private:
  std::string label_;
  VModelLink source_;
  std::optional<std::string> pending_path_;
  // Work values of the evaluation.
  mutable VData* segment_ = nullptr;
  mutable VVector segment_position_;
  mutable VVector segment_rotation_;
  mutable VMatrix pose_;
  mutable VVectorGaussian result_;
  // Observed, not owned.
  VData* real_time_source_ = nullptr;
};

// Whether every dependent of the node is a model parameter (they drive it; they are not
// computed from it).
bool HasOnlyParameterDependents(const VObservationNode& node);
