/*
 * Links a segment's joint model to the series it follows and turns its current parameter values
 * into a pose. The source is held through source_, while pending_path_ remembers a stored path
 * that has not yet led to a series. Read fills that path and tries it at once, and
 * ResolveReferences tries it again later. Write stores the live source's path, or else the pending
 * one.
 */
#include "subjectmodel/VDataJoint.h"

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VModelFrame.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "units/VUnitManager.h"

namespace {

using model_data::IsSeries;

}  // namespace

VDataJoint::VDataJoint() : VKinematicJoint(kUntyped), source_(*this, &IsSeries) {
  SetElementType(element_type::kJoint);
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  GetMutableBounds() = VBoundingBox(C3Vector(-0.5, -0.5, -0.5), C3Vector(0.5, 0.5, 0.5), metres);
  GetTimeRange() = VRange();
  GetTimeRange().SetUnit(VUnitManager::Instance().FindUnit("s"));
}

VDataJoint::~VDataJoint() { source_.Set(nullptr); }

// Only a real source clears the pending path. Setting null keeps it, so a joint that has merely
// lost its source can still write the path or retry it.
void VDataJoint::SetSource(VData* source) {
  source_.Set(source);
  if (source) pending_path_.reset();
}

int VDataJoint::Update(int code, VHint* hint) {
  // The link is brought up to date before the base class handles the change, so code reached from
  // there already sees the new source or none.
  source_.HandleUpdate(code, hint);
  return VDataTimeSeries::Update(code, hint);
}

bool VDataJoint::ResolveReferences() {
  if (!source_.Get() && pending_path_) {
    VDataBarElement* found = VDataModelServices::Get().FindApplicationData(*pending_path_);
    if (auto* data = dynamic_cast<VData*>(found); data && IsSeries(data)) SetSource(data);
  }
  return true;
}

bool VDataJoint::HasNoDependents() const { return HasOnlyParameterDependents(*this); }

std::string VDataJoint::GetDescription() const { return VData::GetDescription(); }

VTreeNode* VDataJoint::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolders(folder, element_type::kSegment, element_type::kJoint);
}

std::string VDataJoint::GetDisplayText(bool, bool) const {
  return GetValueAt(0).AsVString(false).GetText();
}

// The reference returned is to the member pose_, which the next call overwrites, so a caller that
// needs two poses has to copy the first.
const VType& VDataJoint::GetValueAt(int32_t frame) const {
  C3Matrix pose;
  pose_ = VMatrix(pose);
  pose_.SetStatus(VType::kStatusUnset);
  if (frame != kModelFrame) return pose_;
  const int32_t count = GetDegreesOfFreedom();
  // The loop stops at the shorter of the degrees of freedom and the values held. Indices 0 to 2
  // multiply rotations in turn; indices 3 to 5 assign translation components, so index 4 sets
  // component 1. Anything from index 6 on is ignored. With six degrees of freedom but three
  // values, only rotations are applied.
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(current_values_.size()); ++i) {
    if (i < 3) {
      pose.Multiply(C3Matrix(current_values_[i], axes_[i]));
    } else if (i < 6) {
      pose.Translation()[i - 3] = current_values_[i];
    }
  }
  pose_ = VMatrix(pose);
  pose_.SetStatus(VType::kStatusSet);
  return pose_;
}

const VType& VDataJoint::GetDeviationAt(int32_t) const {
  return VTypeRegistry::Instance().GetNoValue();
}

VUnit* VDataJoint::GetUnit() const {
  if (VData* source = source_.Get()) return source->GetUnit();
  return VUnitManager::Instance().GetDefaultUnit();
}

VUnit* VDataJoint::GetTimeUnit() const {
  // Frames are those of the followed series; the time range's unit without its own.
  auto* series = dynamic_cast<VDataTimeSeries*>(source_.Get());
  VUnit* own = series ? series->GetOwnTimeUnit() : nullptr;
  return own ? own : GetRange().GetUnit();
}

VRef<VDataBarElement> VDataJoint::CreateInstance() const {
  VRef<VDataJoint> copy = MakeRef<VDataJoint>();
  copy->SetName(GetDisplayName());
  copy->SetType(type_);
  // The cast limits the assignment to the kinematic model part, leaving the copy's own links and
  // observers alone. The source goes through SetSource so that the copy depends on it in its own
  // right. The pending path comes last because SetSource would clear it.
  static_cast<VKinematicJoint&>(*copy) = *this;
  copy->SetSource(source_.Get());
  copy->pending_path_ = pending_path_;
  return copy;
}

void VDataJoint::Write(VObjectStreamer& stream) {
  using namespace model_records;
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteInt(type_);
  stream.WriteBool(bounded_ ? 1 : 0);
  stream.WriteValue(position_);
  stream.WriteValue(orientation_);
  stream.WriteUInt(euler_order_);
  WriteDoubles(stream, lower_bounds_);
  WriteDoubles(stream, upper_bounds_);
  WriteDoubles(stream, mean_);
  WriteMatrix(stream, covariance_);
  WriteDoubles(stream, t_values_);
  WriteBits(stream, t_given_);
  WriteStrings(stream, labels_);
  WriteBits(stream, signs_);
  if (VData* source = source_.Get()) {
    WriteReference(stream, source->GetPath(true, stream.GetPathStyle()));
  } else {
    WriteReference(stream, pending_path_);
  }
  for (const C3Vector& axis : axes_)
    stream.WriteDouble(axis.x).WriteDouble(axis.y).WriteDouble(axis.z);
}

void VDataJoint::Read(VObjectStreamer& stream) {
  using namespace model_records;
  ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  int32_t type = kUntyped;
  stream.ReadInt(type);
  SetType(type);
  stream.ReadBool(bounded_);
  stream.ReadValue(position_);
  stream.ReadValue(orientation_);
  stream.ReadUInt(euler_order_);
  lower_bounds_ = ReadDoubles(stream);
  upper_bounds_ = ReadDoubles(stream);
  mean_ = ReadDoubles(stream);
  covariance_ = ReadMatrix(stream);
  t_values_ = ReadDoubles(stream);
  t_given_ = ReadBits(stream);
  labels_ = ReadStrings(stream);
  signs_ = ReadBits(stream);
  SetSource(nullptr);
  pending_path_ = ReadReference(stream);
  // The axes end the record and are read before the return below, so the stream stands after the
  // whole record even when there is no reference.
  for (C3Vector& axis : axes_) stream.ReadDouble(axis.x).ReadDouble(axis.y).ReadDouble(axis.z);
  if (!pending_path_) return;
  VDataBarElement* found = VDataModelServices::Get().FindApplicationData(*pending_path_);
  if (auto* data = dynamic_cast<VData*>(found); data && IsSeries(data)) SetSource(data);
}
