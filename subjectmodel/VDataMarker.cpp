/*
 * Places a model marker in space by carrying its position within a segment through that segment's
 * pose at a given frame. The segment is found through the parent folder at the time of the
 * request, so a marker outside a segment folder has no value. The marker also follows a source,
 * found by stored path or by label, and may observe a separate real-time source. The two are
 * tracked independently, and both are released on destruction.
 */
#include "subjectmodel/VDataMarker.h"

#include <cmath>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "units/VUnitManager.h"

namespace {

bool IsTrajectory(VData* data) { return dynamic_cast<VDataTimeVectors*>(data) != nullptr; }

}  // namespace

// A node with no dependents also gives true; the first dependent that is not a VDataParameter
// settles the answer as false. VDataJoint uses this test too.
bool HasOnlyParameterDependents(const VObservationNode& node) {
  VObservationNode::Position pos = 0;
  for (VObservationNode* dependent = node.GetFirstDependent(pos); dependent;
       dependent = node.GetNextDependent(pos)) {
    if (!dynamic_cast<VDataParameter*>(dependent)) return false;
  }
  return true;
}

VDataMarker::VDataMarker() : source_(*this, [](VData* data) { return data != nullptr; }) {
  SetElementType(element_type::kModelMarker);
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  GetMutableBounds() = VBoundingBox(C3Vector(-0.5, -0.5, -0.5), C3Vector(0.5, 0.5, 0.5), metres);
  GetTimeRange() = VRange();
  GetTimeRange().SetUnit(VUnitManager::Instance().FindUnit("s"));
}

VDataMarker::~VDataMarker() {
  SetRealTimeSource(nullptr);
  source_.Set(nullptr);
}

void VDataMarker::SetSource(VData* source) {
  source_.Set(source);
  if (source) pending_path_.reset();
}

bool VDataMarker::ResolveSource() {
  VTreeNode* parent = GetParent();
  VTreeNode* subject = parent ? parent->FindSubjectNode(false) : nullptr;
  VTreeNode* trajectories =
      subject ? subject->FindNodeOfType(element_type::kTrajectories) : nullptr;
  VData* found = trajectories ? trajectories->FindData(label_, false, false) : nullptr;
  if (!found) return false;
  SetSource(found);
  // Range and bounds are widened by the found data, not replaced, so what they covered before
  // stays in. When the lookup fails, the function has returned already and the earlier source is
  // kept.
  GetTimeRange().Unite(found->GetRange());
  GetMutableBounds() = GetBounds().Union(found->GetBounds());
  return true;
}

void VDataMarker::SetRealTimeSource(VData* source) {
  // Setting the same source again must not observe it a second time. Otherwise the old one is let
  // go before the new one is stored.
  if (source == real_time_source_) return;
  if (real_time_source_) StopObserving(real_time_source_);
  real_time_source_ = source;
  if (real_time_source_) Observe(real_time_source_);
}

int VDataMarker::Update(int code, VHint* hint) {
  // The destroyed object is recognised by comparing addresses. The cast makes both sides
  // VObservationNode pointers. Clearing the member here keeps the destructor and later calls from
  // using a dead object.
  if (code == kCodeDestroyed && hint && real_time_source_ &&
      hint->GetSender() == static_cast<VObservationNode*>(real_time_source_)) {
    StopObserving(real_time_source_);
    real_time_source_ = nullptr;
  }
  source_.HandleUpdate(code, hint);
  return VDataTimeSeries::Update(code, hint);
}

bool VDataMarker::ResolveReferences() {
  if (!source_.Get() && pending_path_) {
    VDataBarElement* found = VDataModelServices::Get().FindApplicationData(*pending_path_);
    if (auto* data = dynamic_cast<VData*>(found); data && IsTrajectory(data)) SetSource(data);
  }
  // The label is tried even when the path has just been resolved, and a match in the subject's
  // trajectories folder takes the place of that source. Without a match the source stays as it is.
  if (!label_.empty()) ResolveSource();
  return true;
}

bool VDataMarker::HasNoDependents() const { return HasOnlyParameterDependents(*this); }

std::string VDataMarker::GetDescription() const { return VData::GetDescription(); }

VTreeNode* VDataMarker::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolders(folder, element_type::kSegment,
                                         element_type::kModelMarker);
}

std::string VDataMarker::GetDisplayText(bool, bool) const {
  return GetValueAt(0).AsVString(false).GetText();
}

const VType& VDataMarker::GetValueAt(int32_t frame) const {
  result_.SetStatus(VType::kStatusUnset);
  VTreeNode* parent = GetParent();
  auto* folder = dynamic_cast<VTreeNodeSegment*>(parent);
  segment_ = folder ? folder->GetSegmentData() : nullptr;
  if (!position_.IsSet() || !segment_) return result_;
  // The segment comes in two forms. With a non-zero sub-kind its value is a position and its
  // deviation a rotation vector, from which the pose is put together here; otherwise its value is
  // already the pose matrix.
  if (segment_->GetSubKind() != 0) {
    segment_position_ = VVector(segment_->GetValueAt(frame));
    segment_rotation_ = VVector(segment_->GetDeviationAt(frame));
    C3Matrix pose;
    const double angle = segment_rotation_.Length();
    // The vector's length is the angle and its direction the axis, so (0, 0, 0.5) turns by 0.5
    // about z. Near zero length there is no usable direction, and the rotation is left out.
    if (angle > 1e-6) pose.Rotate(angle, segment_rotation_.GetVector());
    pose.Translation() = segment_position_.GetVector();
    // Model markers are held in units of their segment's size in the normalised form, so the pose
    // is scaled by the mean size: with size 0.4, a component of 0.5 counts as 0.2.
    if (const auto* kinematic = dynamic_cast<const VKinematicSegment*>(segment_))
      pose.Scale(kinematic->GetSizeRef().GetMean());
    pose_ = VMatrix(pose);
  } else {
    pose_ = VMatrix(segment_->GetValueAt(frame));
  }
  // The transform works on a copy in result_, so position_ keeps its value within the segment. The
  // next call overwrites that copy, and the reference returned with it.
  result_.AssignGaussian(position_);
  result_.Transform(pose_.GetMatrix());
  result_.SetStatus(VType::kStatusSet);
  return result_;
}

const VType& VDataMarker::GetDeviationAt(int32_t) const {
  return VTypeRegistry::Instance().GetNoValue();
}

VUnit* VDataMarker::GetUnit() const {
  if (VData* source = source_.Get()) return source->GetUnit();
  return VUnitManager::Instance().GetDefaultUnit();
}

VUnit* VDataMarker::GetTimeUnit() const {
  // Frames are those of the followed series; the time range's unit without its own.
  auto* series = dynamic_cast<VDataTimeSeries*>(source_.Get());
  VUnit* own = series ? series->GetOwnTimeUnit() : nullptr;
  return own ? own : GetRange().GetUnit();
}

// Unlike the joint's version, this returns a blank marker and copies neither position nor source.
VRef<VDataBarElement> VDataMarker::CreateInstance() const { return MakeRef<VDataMarker>(); }

void VDataMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteValue(position_);
  stream.WriteDouble(radius_);
  stream.WriteValue(colour_);
  if (VData* source = source_.Get()) {
    model_records::WriteReference(stream, source->GetPath(true, stream.GetPathStyle()));
  } else {
    model_records::WriteReference(stream, pending_path_);
  }
}

void VDataMarker::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  stream.ReadValue(position_);
  stream.ReadDouble(radius_);
  stream.ReadValue(colour_);
  // Any source from before the read is dropped first, so a record whose path finds no trajectory
  // leaves the marker with only the pending path.
  SetSource(nullptr);
  pending_path_ = model_records::ReadReference(stream);
  if (!pending_path_) return;
  VDataBarElement* found = VDataModelServices::Get().FindApplicationData(*pending_path_);
  if (auto* data = dynamic_cast<VData*>(found); data && IsTrajectory(data)) SetSource(data);
}
