/*
 * Gives a body segment's pose as a matrix whose rows are the axes and whose translation is the
 * origin. GetValueAt has two ways: at the model frame ComputeModelPose climbs the segment folders
 * and chains parent, segment and joint; at other frames the pose is built from the four linked
 * trajectories. ResolveMarkers fills those links from the marker names and is run at several
 * points, since its outcome depends on where the segment stands in the tree. pose_ only holds the
 * last answer.
 */
#include "subjectmodel/VDataSegment.h"

#include <cmath>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "foundation/C3Matrix.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VModelFrame.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnitManager.h"

namespace {

using model_data::IsSeries;
using model_data::Metres;

// Orientations shorter than this (2 to the power -23) turn nothing.
constexpr double kSmallestSegmentTurn = 1.1920928955078125e-7;

void NormaliseRow(C3Vector& row) {
  const double length = row.Length();
  // A row of zero length stays zero, as when a marker coincides with the origin; dividing would
  // spoil the matrix.
  if (length > 0.0) {
    for (int i = 0; i < 3; ++i) row[i] /= length;
  }
}

}  // namespace

VDataSegment::VDataSegment() : pose_(C3Matrix(), Metres()) {
  SetElementType(element_type::kSegment);
  for (auto& link : markers_) link = std::make_unique<VModelLink>(*this, &IsSeries);
  pose_.SetStatus(VType::kStatusSet);
  GetTimeRange() = VRange();
  // GetTimeUnit falls back on this unit when the O trajectory offers none of its own.
  GetTimeRange().SetUnit(VUnitManager::Instance().FindUnit("s"));
}

VDataSegment::~VDataSegment() {
  for (auto& link : markers_) link->Set(nullptr);
}

// The marker must not be null. Range and bounds only grow here: what an earlier trajectory added
// stays in when another is linked later.
void VDataSegment::FillSlot(EMarker slot, VData* marker) {
  markers_[slot]->Set(marker);
  GetTimeRange().Unite(marker->GetRange());
  GetMutableBounds() = GetBounds().Union(marker->GetBounds());
}

void VDataSegment::ResolveMarkers() {
  VTreeNode* folder = GetParent();
  VTreeNode* subject = folder ? folder->FindAncestorOfType(element_type::kSubjectData) : nullptr;
  if (!subject) return;
  // A trial's import puts every trajectory into the subject's "Trajectories" folder; a subject
  // may also hold marker series of its own.
  VTreeNode* trajectories = subject->FindNodeOfType(element_type::kTrajectories);
  const size_t count = std::min<size_t>(marker_names_.size(), 4);
  for (size_t i = 0; i < count; ++i) {
    VData* found = subject->FindData(marker_names_[i], false, false);
    if (!dynamic_cast<VDataTimeVectors*>(found) && trajectories)
      found = trajectories->FindData(marker_names_[i], false, false);
    if (!dynamic_cast<VDataTimeVectors*>(found)) continue;
    const std::string& name = found->GetDisplayName();
    if (name.empty()) continue;
    // The letter comes from the display name of the object found, not from the name listed, and
    // case counts: a final "O" means slot 0, a final "P" slot 3.
    const char last = name.back();
    for (EMarker slot : {kMarkerO, kMarkerP, kMarkerL, kMarkerA}) {
      static constexpr char kLetters[] = {'O', 'A', 'L', 'P'};
      if (last != kLetters[slot]) continue;
      // The first trajectory for a slot wins, so a repeated call keeps the links already made and
      // fills only the gaps.
      if (!markers_[slot]->Get()) FillSlot(slot, found);
      break;
    }
  }
}

int VDataSegment::Update(int code, VHint* hint) {
  // The links are brought up to date before the change goes on, so that a pose asked for in
  // response uses the present trajectories.
  for (auto& link : markers_) link->HandleUpdate(code, hint);
  return VDataTimeSeries::Update(code, hint);
}

VVisual* VDataSegment::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind == kViewGraph) return AddGraphTrace(parent);
  if (view_kind != kViewWorkspace || !parent) return nullptr;
  // One 3-D visual per segment.
  if (GetObservingVisualFlags() & kViewWorkspace) return nullptr;
  return VSubjectModelServices::Get().CreateSegmentVisual(*this, parent);
}

bool VDataSegment::ResolveReferences() {
  if (!marker_names_.empty()) ResolveMarkers();
  return true;
}

bool VDataSegment::HasNoDependents() const { return HasOnlyParameterDependents(*this); }

std::string VDataSegment::GetDescription() const { return VData::GetDescription(); }

VTreeNode* VDataSegment::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolder(folder, element_type::kSegment);
}

std::string VDataSegment::GetDisplayText(bool, bool) const {
  return GetValueAt(0).AsVString(false).GetText();
}

bool VDataSegment::ComputeModelPose(C3Matrix& pose) const {
  pose.SetIdentity();
  auto* folder = dynamic_cast<VTreeNodeSegment*>(GetParent());
  if (!folder) return false;
  const double own_size = size_.GetMean();
  double parent_size = 1.0;
  if (auto* parent_folder = dynamic_cast<VTreeNodeSegment*>(folder->GetParent())) {
    if (auto* parent = dynamic_cast<VDataSegment*>(parent_folder->GetSegmentData())) {
      parent->ComputeModelPose(pose);
      parent_size = parent->size_.GetMean();
      // The parent's pose ends with a scaling by its size, which unit rows take out again.
      // Otherwise sizes would multiply down the chain: size 3 under size 2 would come out as 6.
      for (int row = 0; row < 3; ++row) NormaliseRow(pose[row]);
    }
  }
  const C3Vector& position = position_.GetMean();
  // Positions are in multiples of the parent's size: 0.5 under a parent of size 400 adds 200.
  // Without a parent segment the factor is 1.
  for (int i = 0; i < 3; ++i) pose.Translation()[i] += position[i] * parent_size;
  const C3Vector& orientation = orientation_.GetMean();
  const double turn = orientation.Length();
  // The vector's length is the angle and its direction the axis: (0, 0, 0.5) turns by 0.5 about
  // the third axis. Near zero there is no usable direction.
  if (turn > kSmallestSegmentTurn) pose.Multiply(C3Matrix(turn, orientation));
  if (auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData())) {
    // The joint's model value is applied first; then the joint's position, in multiples of this
    // segment's own size, and its orientation are taken off. At size 300 a joint position of 0.1
    // takes off 30. Matrix products depend on order, so the steps cannot be swapped.
    pose = pose * VMatrix(joint->GetValueAt(kModelFrame)).GetMatrix();
    const C3Vector& joint_position = joint->GetPositionRef().GetMean();
    for (int i = 0; i < 3; ++i) pose.Translation()[i] -= joint_position[i] * own_size;
    const C3Vector& joint_orientation = joint->GetOrientationRef().GetMean();
    const double joint_turn = joint_orientation.Length();
    if (joint_turn > kSmallestSegmentTurn) {
      C3Matrix inverse(joint_turn, joint_orientation);
      if (inverse.Invert()) pose = pose * inverse;
    }
  }
  pose.Scale(own_size);
  return true;
}

const VType& VDataSegment::GetValueAt(int32_t frame) const {
  C3Matrix pose;
  if (frame == kModelFrame) {
    const bool has_value = ComputeModelPose(pose);
    pose_ = VMatrix(pose, Metres());
    pose_.SetStatus(has_value ? VType::kStatusSet : VType::kStatusUnset);
    return pose_;
  }
  pose_ = VMatrix(pose, Metres());
  // Unset from the start, so each early return below hands out a pose that counts as no value.
  pose_.SetStatus(VType::kStatusUnset);
  C3Vector points[4];
  for (int slot = 0; slot < 4; ++slot) {
    VData* marker = markers_[slot]->Get();
    if (!marker) return pose_;
    const VVector point(marker->GetValueAt(frame));
    if (!point.IsSet()) return pose_;
    points[slot] = point.GetVector();
  }
  const C3Vector& o = points[kMarkerO];
  for (int i = 0; i < 3; ++i) {
    pose[0][i] = points[kMarkerA][i] - o[i];
    pose[1][i] = points[kMarkerL][i] - o[i];
    pose[2][i] = points[kMarkerP][i] - o[i];
  }
  NormaliseRow(pose[0]);
  NormaliseRow(pose[1]);
  // The distance from O to P alone sets the size; A and L give only directions. With A - O = (2,
  // 0, 0), L - O = (0, 5, 0) and P - O = (0, 0, 400), all three rows end up 400 long.
  const double scale = pose[2].Length();
  for (int i = 0; i < 3; ++i) {
    pose[0][i] *= scale;
    pose[1][i] *= scale;
  }
  pose.Translation() = o;
  pose_ = VMatrix(pose, Metres());
  pose_.SetStatus(VType::kStatusSet);
  return pose_;
}

const VType& VDataSegment::GetDeviationAt(int32_t) const {
  return VTypeRegistry::Instance().GetNoValue();
}

VUnit* VDataSegment::GetUnit() const { return Metres(); }

VUnit* VDataSegment::GetTimeUnit() const {
  // Frames are those of the followed series; the time range's unit without its own.
  auto* series = dynamic_cast<VDataTimeSeries*>(markers_[kMarkerO]->Get());
  VUnit* own = series ? series->GetOwnTimeUnit() : nullptr;
  return own ? own : GetRange().GetUnit();
}

VRef<VDataBarElement> VDataSegment::CreateInstance() const {
  VRef<VDataSegment> copy = MakeRef<VDataSegment>();
  copy->SetName(GetDisplayName());
  // The cast limits the assignment to the model data. Links are not copied; ResolveMarkers makes
  // them from the names, so it comes last.
  static_cast<VKinematicSegment&>(*copy) = *this;
  copy->marker_names_.insert(copy->marker_names_.end(), marker_names_.begin(), marker_names_.end());
  copy->ResolveMarkers();
  return copy;
}

void VDataSegment::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  // Read lists the same nine values in the same order; the two lists have to change together.
  for (const VType* value : std::initializer_list<const VType*>{
           &size_, &position_, &orientation_, &bounds_minimum_, &bounds_maximum_, &mass_,
           &mass_centre_, &inertia_, &colour_})
    stream.WriteValue(*value);
  stream.WriteInt(static_cast<int32_t>(marker_names_.size()));
  for (const std::string& name : marker_names_) stream.WriteString(name);
  ResolveMarkers();
}

void VDataSegment::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  for (VType* value :
       std::initializer_list<VType*>{&size_, &position_, &orientation_, &bounds_minimum_,
                                     &bounds_maximum_, &mass_, &mass_centre_, &inertia_, &colour_})
    stream.ReadValue(*value);
  int32_t count = 0;
  stream.ReadInt(count);
  // Clearing first makes a second read replace the names instead of adding to them.
  marker_names_.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    stream.ReadString(name);
    marker_names_.push_back(std::move(name));
  }
  // Outside a subject this links nothing; ResolveReferences can repeat it once the segment is in
  // place.
  ResolveMarkers();
}
