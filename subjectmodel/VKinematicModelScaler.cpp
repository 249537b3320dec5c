/*
 * Fits a skeleton's segment sizes, joint positions and marker positions to the segment poses of a
 * trial, and leaves the lengths in units of segment size. ScaleHeldModel checks the model and
 * calls Scale, which saves each segment's values in records_, solves the joint centres that the
 * parameters leave open, and resets the values to nearly weightless ones. FitFrames then pools one
 * estimate per usable frame, and NormaliseUnfitted converts what no frame fitted. The records
 * serve both ways: their originals undo a failed run, and their flags tell which values are
 * already in normalised form. Messages gather in error_ and are shown when scaling fails.
 */
#include "subjectmodel/VKinematicModelScaler.h"

#include <cmath>

#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "foundation/C3Matrix.h"
#include "foundation/VMessageText.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDlgParseLog.h"
#include "units/VUnit.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

// A variance so large that a value carrying it has practically no weight beside an estimate of
// variance 1.
constexpr double kUnknown = 1e20;

// Each frame's estimate gets the same unit covariance, so no frame counts for more than another.
VVectorGaussian Estimate(const C3Vector& mean) {
  return VVectorGaussian(VVector(mean), VMatrix(VGaussianC3Vector::DiagonalCovariance(1.0)));
}

// The zero mean says nothing by itself; the huge covariance is what marks the value as not yet
// known.
VVectorGaussian Unknown() {
  return VVectorGaussian(VVector(C3Vector(0, 0, 0)),
                         VMatrix(VGaussianC3Vector::DiagonalCovariance(kUnknown)));
}

// A nearly degenerate pose can turn a point into infinities or NaN. One such estimate would spoil
// the whole pool, so callers drop it.
bool IsFinite(const C3Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether a pose has volume, and with it an inverse: one whose defining markers lie on one line
// (or meet) tells nothing of its segment, and its frame is left out. The inverse is written to
// `inverse` (the pose itself when it is the identity).
bool HasVolume(const C3Matrix& pose, C3Matrix& inverse) {
  // The third axis is measured because FitFrames takes its length as the segment's size; a
  // collapse of the other axes shows up in Invert. The identity is its own inverse and is accepted
  // without that call. `inverse` is overwritten even when the result is false, so it may be used
  // only after a true result.
  const double s = pose[2].Length();
  inverse = pose;
  return s > 0.0 && std::isfinite(s) && (inverse.IsIdentity() || inverse.Invert());
}

void AppendLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\n";
  text += line;
}

}  // namespace

// Accepts a tree node or a data element, for which the search starts at its parent node, and
// climbs to the enclosing skeleton. If none is found, both pointers stay null, so the entry points
// test them before doing anything else.
VKinematicModelScaler::VKinematicModelScaler(VDataBarElement* element) {
  auto* node = dynamic_cast<VTreeNode*>(element);
  if (!node) {
    if (auto* data = dynamic_cast<VData*>(element)) node = data->GetParent();
  }
  if (node)
    skeleton_ =
        node->GetElementType() == et::kSkeleton ? node : node->FindAncestorOfType(et::kSkeleton);
  if (skeleton_)
    character_ = dynamic_cast<VDataCharacter*>(skeleton_->FindDataOfType(et::kSkeleton));
}

VKinematicModelScaler::~VKinematicModelScaler() = default;

void VKinematicModelScaler::FramesOf(const VRange& range, int32_t& first, int32_t& last) {
  const VUnit* unit = range.GetUnit();
  const double scale = unit ? unit->GetScale() : 1.0;
  const double offset = unit ? unit->GetOffset() : 0.0;
  // Turns the range's limits into frame numbers, cut toward zero. With a unit of scale 100 and
  // offset 0, a range of 0.25 to 1.5 gives frames 25 to 150.
  first = static_cast<int32_t>(std::trunc((range.GetMinimum() - offset) * scale));
  last = static_cast<int32_t>(std::trunc((range.GetMaximum() - offset) * scale));
  // Callers loop up to and including `last`, so an unset range is given an end one below its start
  // and the loop does not run.
  if (!range.IsSet()) last = first - 1;
}

bool VKinematicModelScaler::PoseAt(const VDataSegment& segment, int32_t frame, C3Matrix& pose) {
  const VType& value = segment.GetValueAt(frame);
  // When the frame has no value, `pose` is left as it was; callers must not use it after a false
  // result.
  if (!value.IsSet()) return false;
  pose = value.AsVMatrix();
  return true;
}

void VKinematicModelScaler::ShowError() const {
  std::string text = error_;
  VDlgParseLog(text).DoModal();
}

bool VKinematicModelScaler::HasPosesToFit() const {
  if (!skeleton_ || !character_) return false;
  int32_t first = 0;
  int32_t last = -1;
  // The range is computed afresh before it is read, so that the frames searched are those of the
  // current data. Any set pose is enough here. Whether it has volume is not tested, so Scale can
  // still find no usable frame after this has returned true.
  character_->ComputeRangeAndBounds();
  FramesOf(character_->GetRange(), first, last);
  std::vector<VTreeNode*> nodes;
  skeleton_->CollectNodesOfType(et::kSegment, nodes);
  for (VTreeNode* node : nodes) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
    auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
    if (!segment) continue;
    C3Matrix pose;
    for (int32_t frame = first; frame <= last; ++frame) {
      if (PoseAt(*segment, frame, pose)) return true;
    }
  }
  return false;
}

void VKinematicModelScaler::RestoreRecord(const SScalerSegment& record) {
  // The originals replace the current values (false) instead of being pooled with them, and the
  // pools are emptied afterwards. Bounds, mass centre and inertia need no restoring: only
  // NormaliseUnfitted changes them, and it runs only once the scaling has succeeded.
  record.segment->SetSize(record.original_size, false);
  record.segment->SetPosition(record.original_segment_position, false);
  if (record.joint) record.joint->SetPosition(record.original_joint_position, false);
  for (const SScalerMarker& entry : record.markers)
    entry.marker->SetPosition(entry.position, false);
  CollapseSamples(record);
}

void VKinematicModelScaler::CollapseSamples(const SScalerSegment& record) {
  record.segment->ResetSizeAndPositionSamples();
  if (record.joint) record.joint->ResetPositionSamples();
  for (const SScalerMarker& entry : record.markers) entry.marker->ResetPositionSamples();
}

// ---------------------------------------------------------------- scaling

bool VKinematicModelScaler::ScaleHeldModel() {
  if (!skeleton_ || !character_ || !character_->GetRootSegmentFolder()) {
    error_ = plat::res::load_string(ids::kScaleNoModel);
    ShowError();
    return false;
  }
  // A scaled model is refused, since its original absolute values have already been replaced by
  // fitted ones.
  if (character_->IsScaled()) {
    error_ = plat::res::load_string(ids::kScaleAlreadyScaled);
    ShowError();
    return false;
  }
  // Scale refuses a normalised character, so the model is switched to its absolute form first.
  character_->SetNormalised(false);
  const bool scaled = Scale();
  // The model's numbers are now the trial's (also those a scaling that failed on the way has
  // reset): a change of the report that holds it, which asks to be saved before it closes.
  if (VDataSource* source = skeleton_->GetDataSource()) source->SetModified(1);
  if (!scaled) return false;
  // The parameters are updated while the lengths are absolute, and only then is the model
  // normalised again. The two switches have to enclose the update.
  character_->SetNormalised(false);
  VDataParameter::UpdateAllInSubject(skeleton_, false);
  character_->SetNormalised(true);
  return true;
}

bool VKinematicModelScaler::Scale() {
  if (!skeleton_ || !character_ || character_->IsNormalised()) {
    error_ = plat::res::load_string(!skeleton_ || !character_ ? ids::kScaleNoModel
                                                              : ids::kScaleAlreadyScaled);
    ShowError();
    if (character_) character_->MarkNormalised();
    return false;
  }
  character_->ComputeRangeAndBounds();
  records_.clear();
  error_.clear();
  bool result = true;

  std::vector<VTreeNode*> nodes;
  skeleton_->CollectNodesOfType(et::kSegment, nodes);
  for (VTreeNode* node : nodes) {
    // After a failed joint centre the remaining segments are left alone. They have not been reset
    // either, so restoring the records gathered so far undoes everything. The failing segment is
    // among them, because its pass through the loop is still completed.
    if (!result) break;
    auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
    auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
    if (!segment) continue;
    SScalerSegment record;
    record.segment = segment;
    double factor = 1.0;
    // Only the identity of the size parameter matters here; it is compared with the parameters
    // bound to the positions below. The factor is not used.
    VDataParameter* size_parameter = VDataParameter::FindSegmentSizeBinding(segment, factor);
    VDataParameter* parent_size_parameter = nullptr;
    if (auto* parent_folder = dynamic_cast<VTreeNodeSegment*>(folder->GetParent())) {
      record.parent = dynamic_cast<VDataSegment*>(parent_folder->GetSegmentData());
      if (record.parent)
        parent_size_parameter = VDataParameter::FindSegmentSizeBinding(record.parent, factor);
    }
    auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData());
    // The originals are taken before EstimateJointCentre can overwrite the two positions and
    // before the reset further down, so a failed run can put them back.
    segment->GetSize(record.original_size);
    segment->GetPosition(record.original_segment_position);
    if (joint) joint->GetPosition(record.original_joint_position);
    segment->GetBounds(record.bounds_minimum, record.bounds_maximum);
    segment->GetMassCentre(record.mass_centre);
    segment->GetInertia(record.inertia);

    if (joint && record.parent) {
      record.joint = joint;
      // True as long as no coordinate of the segment's position depends on a parameter other than
      // the parent's size. Coordinates without a binding do not count against it. For a coordinate
      // bound to the parent's size the factor is kept: with a factor of 0.5, FitFrames places it
      // at 0.5 of that size and does not use the stored value.
      record.position_from_parent = true;
      for (int32_t k = 0; k < 3; ++k) {
        double f = 1.0;
        VDataParameter* bound = VDataParameter::FindSegmentPositionBinding(segment, k, f);
        if (bound && bound != parent_size_parameter) {
          record.position_from_parent = false;
        } else if (bound) {
          record.position_parameters[k] = bound;
          record.position_factors[k] = f;
        }
      }
      // The same test for the joint's position, against the segment's own size parameter.
      record.joint_from_segment = true;
      for (int32_t k = 0; k < 3; ++k) {
        double f = 1.0;
        VDataParameter* bound = VDataParameter::FindJointPositionBinding(joint, k, f);
        if (bound && bound != size_parameter) {
          record.joint_from_segment = false;
        } else if (bound) {
          record.joint_parameters[k] = bound;
          record.joint_factors[k] = f;
        }
      }
      // With foreign parameters on both sides, neither position can be derived from the other, so
      // the common centre is solved from the motion. Both flags are then set so that FitFrames
      // carries each position across to the other segment, and `optimised` tells it that the
      // values are already in units of size.
      if (!record.position_from_parent && !record.joint_from_segment) {
        plat::prompt::message_box(ids::kScaleOptimisingJoint, plat::prompt::kOk,
                                  plat::prompt::kIconInformation);
        result = EstimateJointCentre(*record.parent, *segment, *joint) && result;
        record.position_from_parent = true;
        record.joint_from_segment = true;
        record.optimised = true;
      }
      // Read after the possible estimate, so these hold the solved centre if there is one and
      // otherwise the model's own values. The originals stay separate for RestoreRecord.
      segment->GetPosition(record.segment_position);
      joint->GetPosition(record.joint_position);
    }

    // The setters keep the pooled observations: the pools start again from the unknown
    // values, so that the first frame's estimate replaces them and nothing of an earlier
    // scaling is pooled with this one.
    segment->SetSize(VDoubleGaussian(), false);
    segment->SetPosition(Unknown(), false);
    segment->ResetSizeAndPositionSamples();
    if (joint) {
      joint->SetPosition(Unknown(), false);
      joint->ResetPositionSamples();
    }
    // Only markers lying directly in the segment's folder are fitted with it. Each one's position
    // is saved before it is reset.
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      auto* marker = dynamic_cast<VDataMarker*>(folder->GetData(i));
      if (!marker) continue;
      SScalerMarker entry;
      entry.marker = marker;
      marker->GetPosition(entry.position);
      record.markers.push_back(entry);
      marker->SetPosition(Unknown(), false);
      marker->ResetPositionSamples();
    }
    // A joint whose record does not fit it (no parent segment) is still put back on failure.
    if (joint && !record.joint) {
      record.joint = joint;
      record.position_from_parent = false;
      record.joint_from_segment = false;
    }
    records_.push_back(std::move(record));
  }

  if (result) {
    int32_t first = 0;
    int32_t last = -1;
    FramesOf(character_->GetRange(), first, last);
    FitFrames(first, last);
    bool any = false;
    // One usable pose on any segment is enough to succeed. Segments without one keep their model
    // values, and the notes on them stay in error_ without failing the run.
    for (const SScalerSegment& record : records_) any = any || record.posed_frames > 0;
    if (!any) {
      AppendLine(error_, plat::res::load_string(ids::kScaleNoPoses));
      result = false;
    }
  }
  if (!result) {
    // The values go back first, then the parameters are updated from them. The restored numbers
    // are absolute, which is why the character is normalised here, while the success path below
    // only marks it.
    for (const SScalerSegment& record : records_) RestoreRecord(record);
    VDataParameter::UpdateAllInSubject(skeleton_, false);
    ShowError();
    character_->SetNormalised(true);
    return false;
  }
  // FitFrames has finished by now, so the sizes used to convert the remaining values are the
  // fitted ones.
  for (const SScalerSegment& record : records_) {
    NormaliseUnfitted(record);
    CollapseSamples(record);
  }
  character_->MarkNormalised();
  character_->MarkScaled(true);
  return true;
}

void VKinematicModelScaler::NormaliseUnfitted(const SScalerSegment& record) {
  // A size that is zero, negative or not finite gives a factor of 1, which leaves the values as
  // they are.
  const auto inverse_of = [](double size) {
    return size > 0.0 && std::isfinite(size) ? 1.0 / size : 1.0;
  };
  // With a fitted size of 0.4 the factor is 2.5, and a mass centre at 0.2 along an axis moves to
  // 0.5. Sizes are only read in this method, so the order in which the records are handled does
  // not matter.
  const double own = inverse_of(record.segment->GetSizeRef().GetMean());
  const auto scaled = [](const VVector& v, double f) {
    VVector out(v);
    out.x *= f;
    out.y *= f;
    out.z *= f;
    return out;
  };
  record.segment->SetBounds(scaled(record.bounds_minimum, own), scaled(record.bounds_maximum, own));
  record.segment->SetMassCentre(scaled(record.mass_centre, own));
  record.segment->SetInertia(scaled(record.inertia, own));

  const bool unposed = record.posed_frames == 0;
  // A segment without poses has been put back to its absolute values, and one without a parent or
  // a joint had no place to fit. Its own values are converted in either case, whatever the other
  // flags say.
  const bool own_values = unposed || !record.parent || !record.joint;
  VVectorGaussian position;
  // Fitted, kept and optimised places are already in units of size; dividing them again would
  // scale them twice.
  if (own_values || (!record.place_fitted && !record.place_kept && !record.optimised)) {
    // The segment's place in its parent is not fitted: in units of the parent's size.
    position = record.original_segment_position;
    if (record.parent) position *= inverse_of(record.parent->GetSizeRef().GetMean());
    record.segment->SetPosition(position, false);
  }
  if (record.joint && (own_values || (!record.joint_fitted && !record.optimised))) {
    // The joint's position lies in the segment itself, so it is divided by the segment's own size
    // and not by the parent's.
    position = record.original_joint_position;
    position *= own;
    record.joint->SetPosition(position, false);
  }
  for (const SScalerMarker& entry : record.markers) {
    if (!unposed && entry.fitted) continue;
    position = entry.position;
    position *= own;
    entry.marker->SetPosition(position, false);
  }
}

void VKinematicModelScaler::FitFrames(int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) {
    for (SScalerSegment& record : records_) {
      C3Matrix ms;
      if (!PoseAt(*record.segment, i, ms)) continue;
      // The length of the pose's third axis is the size observed in this frame. Each such length
      // is pooled into the segment's size with equal weight.
      const double s = ms[2].Length();
      C3Matrix ns;
      // A pose without volume cannot be inverted: its frame tells nothing of this segment.
      if (!HasVolume(ms, ns)) {
        // Remembered only for the message, which names this frame if no other frame poses the
        // segment.
        if (record.first_flat_frame < 0) record.first_flat_frame = i;
        continue;
      }
      ++record.posed_frames;
      record.segment->SetSize(VDoubleGaussian(s, 1.0), true);

      C3Matrix mp;
      if (record.parent && record.joint && PoseAt(*record.parent, i, mp)) {
        C3Matrix np;
        const double p = mp[2].Length();
        // A flat parent pose rules out only the joint estimates of this frame. The segment's size
        // has been counted already, and its markers are still fitted below.
        const bool parent_usable = HasVolume(mp, np);
        // Both places given: the segment's position in the parent is where the joint is, and
        // keeps its value; only the joint's position is carried across.
        const bool place_given = record.position_from_parent && !record.optimised;
        if (parent_usable && record.joint_from_segment && place_given) {
          record.place_kept = true;
        } else if (parent_usable && record.joint_from_segment) {
          C3Vector v = record.joint_position.GetMean();
          // The joint's place is brought into units of size: at a size of 0.4, a stored 0.1
          // becomes 0.25. A solved centre is in those units already. Coordinates bound to the size
          // parameter are then replaced by their factor, which is a fraction of the size by
          // definition.
          if (!record.optimised) v = C3Vector(v.x / s, v.y / s, v.z / s);
          bool any_parameter = false;
          for (int k = 0; k < 3; ++k) {
            if (!record.joint_parameters[k]) continue;
            v[k] = record.joint_factors[k];
            any_parameter = true;
          }
          if (!record.position_from_parent && any_parameter) {
            record.joint->SetPosition(Estimate(v), true);
            record.joint_fitted = true;
          }
          // The point goes from the segment to the common space through the segment's pose, then
          // into the parent through the inverse of the parent's pose. The result is where the
          // segment sits in its parent, in units of the parent's size.
          ms.Transform(v);
          np.Transform(v);
          if (IsFinite(v)) {
            record.segment->SetPosition(Estimate(v), true);
            record.place_fitted = true;
          }
        }
        // The opposite direction: the place in the parent is carried into the segment and gives
        // the joint's position. For an optimised joint both directions run in the same frame, so
        // each of its positions is estimated from the other.
        if (parent_usable && record.position_from_parent) {
          C3Vector w = record.segment_position.GetMean();
          if (!record.optimised) w = C3Vector(w.x / p, w.y / p, w.z / p);
          bool any_parameter = false;
          for (int k = 0; k < 3; ++k) {
            if (!record.position_parameters[k]) continue;
            w[k] = record.position_factors[k];
            any_parameter = true;
          }
          if (!record.joint_from_segment && any_parameter) {
            record.segment->SetPosition(Estimate(w), true);
            record.place_fitted = true;
          }
          mp.Transform(w);
          ns.Transform(w);
          if (IsFinite(w)) {
            record.joint->SetPosition(Estimate(w), true);
            record.joint_fitted = true;
          }
        }
      }

      for (SScalerMarker& entry : record.markers) {
        VData* source = entry.marker->GetSource();
        if (!source) continue;
        const VType& value = source->GetValueAt(i);
        if (!value.IsSet()) continue;
        C3Vector x = value.AsVVector().GetVector();
        // The inverse pose carries the scale too. With perpendicular axes 0.4 long, a marker 0.2
        // from the origin along the third axis lands at (0, 0, 0.5), so it needs no later
        // division.
        ns.Transform(x);
        if (!IsFinite(x)) continue;
        entry.marker->SetPosition(Estimate(x), true);
        entry.fitted = true;
      }
    }
  }

  // A segment that no frame posed keeps its model values rather than the reset ones; so does a
  // marker that no frame measured.
  for (SScalerSegment& record : records_) {
    if (record.posed_frames == 0) {
      RestoreRecord(record);
      AppendLine(error_, FormatMessageText(plat::res::load_string(ids::kScaleSegmentUnposed),
                                           {record.segment->GetDisplayName()}));
      if (record.first_flat_frame >= 0) {
        AppendLine(error_, FormatMessageText(plat::res::load_string(ids::kScaleFlatPose),
                                             {record.segment->GetDisplayName(),
                                              std::to_string(record.first_flat_frame)}));
      }
      // The restored values are complete and absolute, so the steps below are skipped;
      // NormaliseUnfitted converts them later.
      continue;
    }
    for (const SScalerMarker& entry : record.markers) {
      if (!entry.fitted) entry.marker->SetPosition(entry.position, false);
    }
    // A position no frame estimated keeps its value: the model's own (absolute, brought into
    // the normalised form with the rest of what is not fitted), or the centre estimated from the
    // motion (normalised already).
    if (record.parent && record.joint) {
      if (!record.place_fitted && !record.place_kept) {
        record.segment->SetPosition(
            record.optimised ? record.segment_position : record.original_segment_position, false);
      }
      if (!record.joint_fitted) {
        record.joint->SetPosition(
            record.optimised ? record.joint_position : record.original_joint_position, false);
      }
    }
    // The kept place, in units of the parent's fitted size: it is the same place again when
    // the model is switched to its absolute form.
    const double p = record.parent ? record.parent->GetSizeRef().GetMean() : 0.0;
    // The division uses the mean size over all frames, so it has to wait until the loop above is
    // done. A parent size of 0.5 turns a position of 0.2 into 0.4. The value replaces the current
    // one and is not pooled.
    if (record.place_kept && p > 0.0 && std::isfinite(p)) {
      C3Vector w = record.segment_position.GetMean();
      w = C3Vector(w.x / p, w.y / p, w.z / p);
      for (int k = 0; k < 3; ++k) {
        if (record.position_parameters[k]) w[k] = record.position_factors[k];
      }
      if (IsFinite(w)) record.segment->SetPosition(Estimate(w), false);
    }
  }

  VDataParameter::UpdateAllInSubject(skeleton_, false);
  for (const SScalerSegment& record : records_) CollapseSamples(record);
}

// ---------------------------------------------------------------- joint centres

bool VKinematicModelScaler::EstimateJointCentre(VDataSegment& parent, VDataSegment& segment,
                                                VDataJoint& joint) {
  VRange range = parent.GetRange();
  // The range covers the frames of both segments; frames in which one of them has no pose are
  // dropped in the loop.
  range.Unite(segment.GetRange());
  int32_t first = 0;
  int32_t last = -1;
  FramesOf(range, first, last);
  PoseList parent_poses;
  PoseList segment_poses;
  for (int32_t i = first; i <= last; ++i) {
    C3Matrix mp;
    C3Matrix ms;
    if (!PoseAt(parent, i, mp) || !PoseAt(segment, i, ms)) continue;
    // A frame in which either pose has no volume says nothing of where the two turn about.
    C3Matrix inverse;
    if (!HasVolume(mp, inverse) || !HasVolume(ms, inverse)) continue;
    SPose p;
    SPose s;
    // The pose matrix holds its axes as rows, while the solver's rotation takes them as columns,
    // so indices are swapped here. A local point then maps to r times the point plus t.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        p.r[r][c] = mp[c][r];
        s.r[r][c] = ms[c][r];
      }
    }
    p.t = mp[3];
    s.t = ms[3];
    // Both lists grow together, so entry i of each comes from the same frame, which the solvers
    // depend on to pair the poses.
    parent_poses.push_back(p);
    segment_poses.push_back(s);
  }

  // For joint types not listed in the switch nothing is solved: `found` stays true and the centre
  // is the origin of both segments.
  C3Vector in_parent(0, 0, 0);
  C3Vector in_segment(0, 0, 0);
  bool found = true;
  switch (joint.GetType()) {
    case VKinematicJoint::kHinge:
      found = SolveHingeCentre(parent_poses, segment_poses, in_parent, in_segment);
      break;
    case VKinematicJoint::kHardySpicer:
    case VKinematicJoint::kBall:
    case VKinematicJoint::kFree:
      found = SolvePointCentre(parent_poses, segment_poses, in_parent, in_segment);
      break;
    default:
      break;
  }
  if (!found) {
    // The message gives the number of frames that were usable, which shows whether the motion was
    // too short. Neither position has been changed at this point.
    AppendLine(error_,
               FormatMessageText(plat::res::load_string(ids::kScaleJointCentreUndetermined),
                                 {joint.GetDisplayName(), std::to_string(parent_poses.size())}));
    return false;
  }
  // Scale reads both means back into its record straight after this call and then resets the
  // positions. The huge covariance marks the centre as a starting value that should not outweigh
  // the frames' estimates.
  segment.SetPosition(
      VVectorGaussian(VVector(in_parent), VMatrix(VGaussianC3Vector::DiagonalCovariance(kUnknown))),
      false);
  joint.SetPosition(VVectorGaussian(VVector(in_segment),
                                    VMatrix(VGaussianC3Vector::DiagonalCovariance(kUnknown))),
                    false);
  return true;
}
