#pragma once
// The data object of a subject's whole kinematic model, in the subject's "Skeleton" folder
// (element type 47), whose first child folder is the model's root segment folder. It carries
// the VKinematicCharacter model data (skeleton and marker-set names, sticks), answers the
// model's time range and bounds (gathered from the trajectories the model follows), switches
// the segment tree between absolute values and the normalised form, and has the workspace
// show and refresh the model. Files know it as "VDataKinematicCharacter".
//
// Normalised form: a segment's position is held in units of its parent segment's size; its
// bounds, mass centre, inertia, its joint's position and its model markers' positions in units
// of its own size. A size of 0 (a segment not yet measured) scales nothing, in either
// direction, so that the conversion never turns lengths into infinities and back into NaN.
//
// Record (version 1): version byte, the data record (VData), skeleton name, marker-set name,
// the stick count (u32) and per stick the two marker names and the colour's value record
// (VVector); sticks read are appended. The normalised and real-time flags, the range and the
// bounds are not stored.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataUnmapped.h"
#include "datamodel/VRange.h"
#include "subjectmodel/VKinematicCharacter.h"

class VTreeNodeSegment;

class VDataCharacter : public VDataUnmapped, public VKinematicCharacter {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  // Sent after an edit of a subject model: the visuals rebuild.
  static constexpr int kCodeModelEdited = 48;

  explicit VDataCharacter(bool real_time = false);

  bool IsNormalised() const { return normalised_; }
  // When the flag differs: stores it and converts the segment tree of each root segment folder
  // of the Skeleton folder with a parent size of 1.
  void SetNormalised(bool normalised);
  // Marks the model as holding absolute values without converting any (a model file was just
  // read into it).
  void MarkAbsolute() { normalised_ = false; }
  // Marks the model as holding its normalised form without converting any value (a scaling
  // just fitted it in that form).
  void MarkNormalised() { normalised_ = true; }
  // Whether the model has been scaled to a trial since a model file was read into it; kept for
  // the session only (a report does not store it).
  bool IsScaled() const { return scaled_; }
  void MarkScaled(bool scaled) { scaled_ = scaled; }
  // Converts the folder's segment, joint and model markers, then its child folders with the
  // segment's size as their parent size. Folders of other kinds are left alone.
  static void ScaleSegmentTree(VTreeNode* folder, bool to_normalised, double parent_size);
  // The first child of the character's folder when it is a segment folder; else null.
  VTreeNodeSegment* GetRootSegmentFolder() const;
  // Gathers the range and the bounds of the trajectories the model follows, below every root
  // segment folder (nothing for a live model): the segments' defining trajectories, the joints'
  // sources (range only) and the model markers' sources.
  void ComputeRangeAndBounds();

  // Code 48: the character's visual re-reads the model, the muscles of the subject announce
  // their values changed (kCodeDataChanged) and the active report redraws. Other
  // codes are not passed on.
  int Update(int code, VHint* hint) override;
  int32_t GetValueCount() const override { return 1; }
  bool HasValue() const override { return true; }
  int32_t GetSubKind() const override { return real_time_ ? 1 : 0; }
  // Computed on the first request and kept; both then hold a value.
  const VRange& GetRange() const override;
  const VBoundingBox& GetBounds() const override;
  // The first Skeleton folder in the node's subtree (made when missing).
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;
  const VType& GetValueAt(int32_t index) const override;
  const VType& GetDeviationAt(int32_t index) const override;
  bool ResolveReferences() override { return true; }
  // "Show Objects" as the default, then the data object's commands.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // Workspace (kind 1): the character's 3-D visual (VSubjectModelServices); other kinds none.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataKinematicCharacter"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataCharacter() override;

 private:
  // Tells the observers of every muscle of the subject's muscle set that its values changed.
  void AnnounceMusclesChanged();
  void EnsureRangeAndBounds() const;

  mutable VRange time_range_;
  mutable VBoundingBox bounds_;
  bool normalised_ = true;
  bool real_time_ = false;
  bool scaled_ = false;
};
