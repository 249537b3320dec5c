#pragma once
// The data object of one muscle of a subject model (element type 44): its colouring by
// activation, its points on the origin and insertion segments (in segment lengths), its
// parameters and the data objects it refers to: the origin and insertion segments, the EMG
// channel, the wrap objects in the order the path meets them and the muscle model.
//
// The references are bound data objects: the muscle depends on each, follows its replacement and
// forgets it when it goes. The path of each is kept in the definition as well, so that a
// reference that cannot be bound yet (a report still being read, a model folder put back after a
// failed load) is bound by ResolveReferences, and an unbound one is written back unchanged.
//
// The muscle stores no samples: its value at a frame is the muscle path computed from the poses
// of its segments and wrap objects (origin, contact points or the midpoint, insertion; metres,
// each point named after the segment it lies on). The muscle functions of the derived data read
// it, with the parameters, the model and the joints the muscle spans.
//
// Record (version 1): version byte, the time-series record, blend and normalise flags, low and
// high colour (u32), colour range minimum and maximum and threshold (f64), origin and insertion
// points (VVector value records), diameter (u32), maximum force, maximum velocity, optimal fibre
// length, pennation angle and tendon slack length (f64), the references to the origin segment,
// insertion segment and EMG channel, the wrap-object count (u32) and references, the reference
// to the muscle model. A reference is a present flag and the "$" path.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "subjectmodel/VModelLink.h"
#include "subjectmodel/VMuscleParameters.h"

class VDataJoint;
class VDataMuscleModel;
class VDataWrapObject;
class VMusclePathSolver;
class VTreeNode;
class VWrapObject;

class VDataMuscle : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  // The muscle's definition as its record holds it. The reference fields hold the paths of the
  // bound objects (or, unbound, of the objects named when set or read).
  struct SDefinition {
    bool blend = true;
    bool normalise = true;
    uint32_t low_colour = 0x00FF0000;   // blue
    uint32_t high_colour = 0x000000FF;  // red
    double colour_minimum = 0.0;
    double colour_maximum = 100.0;
    double threshold = 50.0;
    VVector origin_point;
    VVector insertion_point;
    uint32_t diameter = 20;
    double maximum_force = 0.0;
    double maximum_velocity = 0.0;
    double optimal_fibre_length = 0.0;
    double pennation_angle = 0.0;
    double tendon_slack_length = 0.0;
    std::optional<std::string> origin_segment;
    std::optional<std::string> insertion_segment;
    std::optional<std::string> emg_channel;
    std::vector<std::optional<std::string>> wrap_objects;
    std::optional<std::string> muscle_model;
  };

  explicit VDataMuscle(bool real_time = false);

  SDefinition& GetDefinition() { return definition_; }
  const SDefinition& GetDefinition() const { return definition_; }
  bool IsNew() const { return new_; }
  void SetNew(bool is_new) { new_ = is_new; }
  bool IsRealTime() const { return real_time_; }

  // --- editing (VDataModelEditing.cpp). Edit (first: the folder, VTreeNode*) opens the muscle
  // editor for the folder's subject after keeping a backup of the definition, its references
  // and the name; 1 when it opened. EndEdit (first: the folder; second: revert) places a new
  // muscle under its name (made unique, with a warning, when empty or taken), or with revert
  // set puts the backup back.
  int Edit(intptr_t first, intptr_t second) override;
  void EndEdit(intptr_t first, intptr_t second) override;
  // "Show Object(s)" as the default, "Edit Muscle" (greyed while an editor is open on it, or
  // when another selected element already put the entry in), then the graphs (VDataMuscleMenu.cpp):
  // "Length", "Velocity", "Maximum Force" (greyed without a muscle model) and per spanned joint
  // the "Moment Arm" and "Maximum Moment" items, seven numbers a joint from the first moment-arm
  // and maximum-moment commands (its degrees of freedom, then "All"). A second selected muscle
  // keeps the joint pop-ups only when its joints are the other side's of the same names.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // The name with its side word swapped ("LEFT" and "RIGHT", "Left" and "Right", "left" and
  // "right", "L" and "R", "l" and "r", tested in that order at its start); unchanged without one.
  static std::string SwapSideName(const std::string& name);
  // The name without its first side prefix ("left", "l", "right", "r", any case).
  static std::string StripSidePrefix(const std::string& name);
  // The name the editor shows and edits; the element takes it when it is placed.
  std::string& GetEditName() { return edit_name_; }
  // "Left" or "Right", as the model file's names decide.
  const std::string& GetSide() const { return side_; }
  void SetSide(std::string side) { side_ = std::move(side); }

  // The definition's parameters in the order the muscle models take them: maximum force,
  // optimal fibre length, tendon slack length, pennation angle, maximum velocity.
  VMuscleParameters GetParameters() const;
  void SetParameters(const VMuscleParameters& parameters);

  // --- references; each setter moves the dependency from the old object to the new (either
  // may be null) and keeps the new one's path.
  // The muscle-model node whose model gives the muscle's force; null when none is bound.
  VDataMuscleModel* GetMuscleModel() const;
  void SetMuscleModel(VDataMuscleModel* model);
  // The segment data objects (of the skeleton, or live segments of a real-time muscle).
  VData* GetOriginSegment() const { return origin_.Get(); }
  void SetOriginSegment(VData* segment);
  VData* GetInsertionSegment() const { return insertion_.Get(); }
  void SetInsertionSegment(VData* segment);
  VData* GetEmgChannel() const { return emg_.Get(); }
  // Also forgets the activation range and the envelope's samples of the channel before.
  void SetEmgChannel(VData* channel);

  // --- activation colour. The activation is the envelope of the EMG channel; with the
  // normalise flag ("Percent") it is taken in percent of the activation range, the lowest and
  // highest envelope values over the whole channel. The colour range maps it to the low and high
  // colours, blended between them or switched at the threshold (the threshold itself still
  // low).
  // The colour at one of the muscle's own frames; the low colour without a channel, without a
  // place in the tree or without time units to find the channel's frame by.
  uint32_t GetActivationColour(int32_t frame);
  // The activation range again from a fresh envelope; unset without a channel or a place in the
  // tree.
  void ComputeActivationRange();
  const VRange& GetActivationRange() const { return activation_range_; }
  // What makes the envelope function; the derived data installs it at start-up. Without one the
  // channel's own values are the activation.
  using EnvelopeMaker = std::unique_ptr<VDataFunctionBase> (*)();
  static void InstallEnvelopeMaker(EnvelopeMaker maker);

  // The wrap objects in path order. Adding refuses null and one already listed, and inserts
  // before `before` (at the end when that is not listed). Removing returns the wrap object that
  // followed the removed one (null when it was last or not listed).
  bool AddWrapObject(VDataWrapObject* wrap, VDataWrapObject* before = nullptr);
  VDataWrapObject* RemoveWrapObject(VDataWrapObject* wrap);
  void SetWrapObjects(const std::vector<VDataWrapObject*>& list);
  std::vector<VDataWrapObject*> GetWrapObjects() const;

  // The joints between the muscle's segments (and the segments of its wrap objects), found in
  // the skeleton's folders; the set's size. GetJoint gives the index-th in the same order, null
  // past the end.
  int32_t UpdateSpannedJoints();
  VDataJoint* GetJoint(int32_t index) const;
  const std::vector<VDataJoint*>& GetSpannedJoints() const { return spanned_joints_; }

  // The muscle path at the frame (see above); no value without both segments in a tree or
  // without their poses at the frame.
  const VType& GetValueAt(int32_t frame) const override;
  VUnit* GetUnit() const override;
  // The origin segment's frame unit, else the insertion segment's; none for a live muscle.
  VUnit* GetTimeUnit() const override;
  // The time range and bounds of the segments, found when first asked after a change.
  const VRange& GetRange() const override;
  const VBoundingBox& GetBounds() const override;
  std::string GetDisplayText(bool with_name, bool with_unit) const override;
  std::string GetDescription() const override;
  // Graph (kind 2): a trace through the attached function. Other kinds: none.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // The Muscles folder of the node's Muscle Set folder, each made when missing.
  VTreeNode* GetPlacementNode(VTreeNode* folder) override;

  // A replaced reference is followed, a vanished one forgotten (a wrap object leaves the list).
  // Then the change goes on.
  int Update(int code, VHint* hint) override;
  // Binds the references known by path only, or whose bound object left the tree. Always true:
  // an unbound muscle stays in its folder.
  bool ResolveReferences() override;

  int32_t GetValueCount() const override { return 1; }
  int32_t GetSubKind() const override { return real_time_ ? 1 : 0; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataMuscle"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMuscle() override;

 private:
  // The segment's pose at the frame; false without one.
  bool SegmentPose(VData* segment, int32_t frame, C3Matrix& pose) const;
  // The solver's surfaces and the wrap names again from the list, and a new solver when two or
  // more wrap objects are listed. Runs when the list or a wrap object's geometry changed.
  void RebuildWrapLists() const;
  bool WrapListsCurrent() const;
  void SyncWrapPaths();
  void UpdateExtent() const;
  // The activation at the channel's frame (null for none); valid until the next call.
  const VType* ActivationAt(VData& channel, int32_t frame);
  // A fresh envelope (its samples made again at the next use) and no activation range.
  void ForgetActivation();

  SDefinition definition_;
  VModelLink muscle_model_;
  VModelLink origin_;
  VModelLink insertion_;
  VModelLink emg_;
  std::vector<std::unique_ptr<VModelLink>> wraps_;
  std::vector<VDataJoint*> spanned_joints_;
  std::string side_;
  bool real_time_ = false;
  bool new_ = true;
  // What Edit keeps, so that a cancelled editing can go back to it.
  struct SBackup {
    std::string name;
    SDefinition definition;
    VData* origin = nullptr;
    VData* insertion = nullptr;
    VData* emg = nullptr;
    VDataMuscleModel* model = nullptr;
    std::vector<VDataWrapObject*> wraps;
  };
  SBackup backup_;
  std::string edit_name_;
  std::unique_ptr<VDataFunctionBase> envelope_;
  VRange activation_range_;

  // Computed on demand.
  mutable VMusclePointArray path_;
  mutable std::vector<VWrapObject*> solver_surfaces_;
  mutable std::map<int, std::string> wrap_names_;
  mutable std::unique_ptr<VMusclePathSolver> solver_;
  mutable bool extent_known_ = false;
};
