#pragma once
// Scales a subject's kinematic model to one trial. The model, freshly read from a model file,
// holds absolute sizes and positions; for every frame of the trial the scaler derives each
// segment's size from its measured pose (the length of the pose's third axis row), the segment's
// and its joint's positions from the poses of the segment and its parent, and each model
// marker's position from the marker's measured trajectory. The per-frame estimates are pooled
// into Gaussian quantities (their mean and spread), copied into the subject's parameters, and
// the model is left in its normalised form.
//
// Where the bindings leave a joint's position indeterminate (both the segment's position and
// the joint's position bound to parameters other than the sizes), the joint centre is first
// estimated from the relative motion of the two segments (EstimateJointCentre): the point that
// stays put in both segments' frames, a homogeneous least-squares problem solved by a singular
// value decomposition.
//
// Degenerate input is found and named, never turned into numbers that are not numbers: a pose
// without volume (defining markers on one line) is left out of its frame, for the sizes and
// places and for a joint centre estimated from the motion alike; a segment that no
// frame poses keeps its model values, and so does any position that no frame estimates (a
// segment's place in a parent that no frame poses with it, a joint point given as numbers while
// the place is left to the frames); a joint centre that the motion does not determine (too
// few frames, or no turn between the segments) fails the scaling with the joint's name. A
// scaling that fails puts the model back as it was, and its error text says why.
//
// A joint whose place the model gives in both segments (the segment's position in its parent and
// the joint's position in the segment, each a number or a share of the segment's own size) has
// its centre where the segment's position puts it in the parent: the joint's position is carried
// across to the segment's frame by the poses, and the segment's position keeps its value. Taking
// each of the two from the other would swap them at every scaling, so that a model scaled again
// to the trial it was scaled to would not come back as it was.
//
// A model is scaled once after it is read from its file: the data bar's Scale Kinematic Model
// on a model already scaled shows the error log saying so ("held in its scaled form and is not
// scaled again") and changes nothing.
//
// One scaler serves one scaling. User-interface thread only.

#include <array>
#include <string>
#include <vector>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Vector.h"

class C3Matrix;
class VDataBarElement;
class VDataCharacter;
class VDataJoint;
class VDataMarker;
class VDataParameter;
class VDataSegment;
class VRange;
class VTreeNode;

class VKinematicModelScaler {
 public:
  // A rigid pose in column form: global = R p + t, R's columns the (scaled) axis rows of a
  // segment's 4x3 pose matrix.
  struct SPose {
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    C3Vector t;
  };
  using PoseList = std::vector<SPose>;

  // The relative motion must turn the segments by at least this many radians between some two
  // frames for a joint centre to be found.
  static constexpr double kLeastTurn = 1e-3;

  // The Skeleton folder is the element itself when it is one, else its nearest ancestor of
  // that type; the character is that folder's model.
  explicit VKinematicModelScaler(VDataBarElement* element);
  ~VKinematicModelScaler();
  VKinematicModelScaler(const VKinematicModelScaler&) = delete;
  VKinematicModelScaler& operator=(const VKinematicModelScaler&) = delete;

  // Runs the whole scaling; true on success. Runs only on a model that holds its absolute form
  // (the character's normalised flag clear); the character is normalised afterwards either
  // way. A failure shows the error log over the error text.
  bool Scale();
  // Scales the model as a report holds it (its normalised form): switched to its absolute form,
  // scaled, and the bound parameters take the fitted values. A selection without a model, a
  // model already scaled since it was read from its file, or a failed scaling, shows the error
  // log saying why.
  bool ScaleHeldModel();
  // Whether any segment of the model has a measured pose at some frame of its trial: without
  // one there is nothing to scale the model to.
  bool HasPosesToFit() const;
  const std::string& GetErrorText() const { return error_; }

  // The frame loop over first to last (inclusive), then the parameter update and the collapse
  // of the samples.
  void FitFrames(int32_t first, int32_t last);
  // Estimates the joint centre from the relative motion of the two segments over their trial
  // and sets the segment's and the joint's positions to it. False, with the error text naming
  // the joint, when the motion does not determine a centre; nothing is changed then.
  bool EstimateJointCentre(VDataSegment& parent, VDataSegment& segment, VDataJoint& joint);

  // The point fixed in both frames (centre in the parent's frame, centre in the segment's
  // frame): false when fewer than two pose pairs are given, or the motion does not determine it.
  static bool SolvePointCentre(const PoseList& parent, const PoseList& segment,
                               C3Vector& centre_in_parent, C3Vector& centre_in_segment);
  // As above for a hinge: the centres lie on the plane through each frame's origin normal to
  // the hinge axis the motion gives.
  static bool SolveHingeCentre(const PoseList& parent, const PoseList& segment,
                               C3Vector& centre_in_parent, C3Vector& centre_in_segment);
  // The frames of a time range through its own unit: (time - offset) x scale, truncated.
  static void FramesOf(const VRange& range, int32_t& first, int32_t& last);

 private:
  struct SScalerMarker {
    VDataMarker* marker = nullptr;
    VVectorGaussian position;
    bool fitted = false;
  };
  struct SScalerSegment {
    bool optimised = false;
    VDataSegment* parent = nullptr;
    VDataSegment* segment = nullptr;
    VDataJoint* joint = nullptr;
    // The values before the scaling, put back when it fails, and the positions the frames are
    // fitted from (those, or the estimated joint centre).
    VDoubleGaussian original_size;
    VVectorGaussian original_segment_position;
    VVectorGaussian original_joint_position;
    VVectorGaussian segment_position;
    VVectorGaussian joint_position;
    bool position_from_parent = false;
    bool joint_from_segment = false;
    std::array<VDataParameter*, 3> position_parameters{};
    std::array<VDataParameter*, 3> joint_parameters{};
    std::array<double, 3> position_factors{1, 1, 1};
    std::array<double, 3> joint_factors{1, 1, 1};
    std::vector<SScalerMarker> markers;
    // What the frames do not fit, in the absolute form: bounds, mass centre and inertia.
    VVector bounds_minimum;
    VVector bounds_maximum;
    VVector mass_centre;
    VVector inertia;
    // Frames that posed the segment, and the first frame whose pose had no volume.
    int32_t posed_frames = 0;
    // The segment's position keeps its value (both places given, and a frame posed both).
    bool place_kept = false;
    // Whether a frame estimated the segment's position in its parent and the joint's position
    // in the segment; one that none estimated keeps its value from before the scaling.
    bool place_fitted = false;
    bool joint_fitted = false;
    int32_t first_flat_frame = -1;
  };

  // Puts the record's segment, joint and markers back to their values before the reset.
  static void RestoreRecord(const SScalerSegment& record);
  // Starts the pooled observations of the record's sizes and positions again from their means:
  // the fitted values keep no per-frame estimates.
  static void CollapseSamples(const SScalerSegment& record);
  // After a fit: brings every value the frames did not fit (the record's bounds, mass centre
  // and inertia, and the positions of an unposed segment, of a root segment's joint and of
  // unmeasured markers) from the absolute form into the normalised one, through the fitted
  // sizes, so that the absolute values come back unchanged.
  static void NormaliseUnfitted(const SScalerSegment& record);
  // The segment's pose at the frame; false without one.
  static bool PoseAt(const VDataSegment& segment, int32_t frame, C3Matrix& pose);
  void ShowError() const;

  VTreeNode* skeleton_ = nullptr;
  VDataCharacter* character_ = nullptr;
  std::vector<SScalerSegment> records_;
  std::string error_;
};
