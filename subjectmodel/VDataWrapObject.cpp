/*
 * Places a wrapping surface on a moving segment and works out where a straight line bends over it.
 * The local matrix gives size and placement, SegmentPose the segment's pose, and UpdateAtFrame
 * combines them into the geometry that ComputeWrapPoints then queries, so the geometry holds the
 * state of the last frame posed. Active ranges switch the surface off when a data value leaves its
 * limits. The segment and each range are held as a link plus a path, and range_links_ must stay
 * parallel to active_ranges_. Read binds what it can, and ResolveReferences takes up the rest.
 */
#include "subjectmodel/VDataWrapObject.h"

#include <cmath>
#include <cstdio>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VEllipsoid.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VPointWrap.h"
#include "subjectmodel/VSphere.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using model_data::FindReference;
using model_data::IsInTreeOf;
using model_data::IsSegmentData;
using model_data::kDataOrigin;
using model_data::kSmallestTurn;
using model_data::kSubjectName;
using model_data::Metres;
using model_data::W;

std::string PathText(const VData& data) { return data.GetPath(true, 0); }

}  // namespace

// ---------------------------------------------------------------- active ranges

bool VDataWrapObject::SActiveRange::IsActive(int32_t frame) const {
  if (!data) return true;
  const VType& value = data->GetValueAt(frame);
  if (!value.IsSet()) return false;
  double x = 0.0;
  // Component 1 of the vector (10, 35, 5) gives 35, which is active for limits 20 to 40. A scalar
  // answers only to component 0.
  if (value.IsVector() && component >= 0 && component < 3) {
    x = value.AsVVector().GetVector()[component];
  } else if (component == 0) {
    x = value.AsDouble();
    if (std::isnan(x)) return false;
  } else {
    return false;
  }
  // Values and limits are both held in the base unit; the range's unit only shows them.
  return x >= range.GetMinimum() && x <= range.GetMaximum();
}

std::string VDataWrapObject::SActiveRange::GetDescription() const {
  const std::string name = data ? data->GetDisplayName() : data_path;
  // "%s(%u)" with the component counted from 1, as the range dialog offers the components.
  const std::string variable = name + "(" + std::to_string(component + 1) + ")";
  std::string component_text = VPreferences::Instance().GetComponentDescription(variable, Metres());
  if (component_text.empty()) component_text = std::to_string(component);
  // The limits are held in the base unit; they show in the unit named beside them.
  const VUnit* unit = range.GetUnit();
  const std::string symbol = unit ? unit->GetSymbol() : std::string();
  const double minimum = unit ? unit->FromBase(range.GetMinimum()) : range.GetMinimum();
  const double maximum = unit ? unit->FromBase(range.GetMaximum()) : range.GetMaximum();
  char limits[160];
  std::snprintf(limits, sizeof limits, "(%.1f %s to %.1f %s)", minimum, symbol.c_str(), maximum,
                symbol.c_str());
  return name + " " + component_text + " " + limits;
}

// ---------------------------------------------------------------- construction

VDataWrapObject::VDataWrapObject(bool kinematic)
    : segment_(*this, IsSegmentData), kinematic_(kinematic) {
  SetElementType(element_type::kWrapObjects);
  local_matrix_.SetStatus(VType::kStatusSet);
  constraint_point_ = VVector(C3Vector(1, 0, 0));
  // Comes last, since the geometry takes its dimensions from the local matrix.
  SetKind(kPoint);
}

VDataWrapObject::~VDataWrapObject() {
  range_links_.clear();
  segment_.Set(nullptr);
}

VRef<VDataBarElement> VDataWrapObject::CreateInstance() const {
  return MakeRef<VDataWrapObject>(false);
}

void VDataWrapObject::SetKind(int32_t kind) {
  // An unknown number is kept as well: the geometry goes, but Write still stores the number.
  kind_ = kind;
  const C3Matrix& m = local_matrix_;
  switch (kind) {
    case kPoint:
      geometry_ = std::make_unique<VPointWrap>();
      break;
    case kCylinder:
      geometry_ = std::make_unique<VCylinder>();
      break;
    case kSphere:
      geometry_ = std::make_unique<VSphere>();
      break;
    case kEllipsoid:
      geometry_ = std::make_unique<VEllipsoid>();
      break;
    default:
      geometry_.reset();
      return;
  }
  // The matrix rows are scaled axes, so their lengths are the sizes: a row (0, 0.03, 0.04) gives
  // 0.05.
  geometry_->SetDimensions(m[0].Length(), m[1].Length(), m[2].Length());
}

void VDataWrapObject::SetLocalMatrix(const VMatrix& matrix) {
  local_matrix_ = matrix;
  local_matrix_.SetStatus(VType::kStatusSet);
  if (geometry_) {
    const C3Matrix& m = local_matrix_;
    geometry_->SetDimensions(m[0].Length(), m[1].Length(), m[2].Length());
  }
}

// ---------------------------------------------------------------- references

void VDataWrapObject::SetSegment(VData* segment) {
  segment_.Set(segment);
  // Passing null unbinds the segment but leaves the path, so Write still stores it and
  // ResolveReferences can bind it again.
  if (segment) segment_path_ = PathText(*segment);
  GetTimeRange().SetStatus(VType::kStatusUnset);
}

void VDataWrapObject::SetSegmentPath(std::optional<std::string> path) {
  segment_path_ = std::move(path);
  VData* found = segment_path_ ? FindReference(*segment_path_) : nullptr;
  // A path that finds nothing, or finds data that is no segment, leaves the link empty while the
  // path stays for a later ResolveReferences.
  segment_.Set(IsSegmentData(found) ? found : nullptr);
}

std::string VDataWrapObject::GetWrapSegmentName() const {
  VData* segment = segment_.Get();
  VTreeNode* folder = segment ? segment->GetParent() : nullptr;
  return folder ? folder->GetDisplayName() : std::string();
}

void VDataWrapObject::BindRange(SActiveRange& range, size_t index) {
  // Needs a link already at this index. A known object wins over the path and refreshes it; a path
  // that finds nothing stays as it is, with an empty link.
  if (!range.data && !range.data_path.empty()) range.data = FindReference(range.data_path);
  if (range.data) range.data_path = PathText(*range.data);
  range_links_[index]->Set(range.data);
}

void VDataWrapObject::RebuildRangeLinks() {
  range_links_.clear();
  for (size_t i = 0; i < active_ranges_.size(); ++i) {
    range_links_.push_back(std::make_unique<VModelLink>(*this, nullptr));
    BindRange(active_ranges_[i], i);
  }
}

bool VDataWrapObject::AddActiveRange(SActiveRange range) {
  // Bound before the comparison, so that a range given by path matches a held one that knows its
  // object.
  if (!range.data && !range.data_path.empty()) range.data = FindReference(range.data_path);
  for (const SActiveRange& held : active_ranges_) {
    // Unbound ranges compare by path, and only with other unbound ones. Two ranges of 0 to 90 on
    // the same data count as duplicates even for different components; 0 to 90 and 0 to 91 are
    // both kept.
    const bool same_data =
        range.data ? held.data == range.data : !held.data && held.data_path == range.data_path;
    if (same_data &&
        std::fabs(held.range.GetMinimum() - range.range.GetMinimum()) <= kRangeTolerance &&
        std::fabs(held.range.GetMaximum() - range.range.GetMaximum()) <= kRangeTolerance) {
      return false;
    }
  }
  active_ranges_.push_back(std::move(range));
  range_links_.push_back(std::make_unique<VModelLink>(*this, nullptr));
  BindRange(active_ranges_.back(), active_ranges_.size() - 1);
  return true;
}

void VDataWrapObject::RemoveActiveRange(size_t index) {
  if (index >= active_ranges_.size()) return;
  // Both lists lose the same index; otherwise later links would steer the wrong ranges.
  active_ranges_.erase(active_ranges_.begin() + static_cast<std::ptrdiff_t>(index));
  range_links_.erase(range_links_.begin() + static_cast<std::ptrdiff_t>(index));
}

void VDataWrapObject::ClearActiveRanges() {
  active_ranges_.clear();
  range_links_.clear();
}

int VDataWrapObject::Update(int code, VHint* hint) {
  segment_.HandleUpdate(code, hint);
  // The index moves on only past a range that stays. When range 1 of three is dropped, the former
  // range 2 slides to index 1 and is checked next.
  for (size_t i = 0; i < range_links_.size();) {
    if (!range_links_[i]->HandleUpdate(code, hint)) {
      ++i;
      continue;
    }
    VData* now = range_links_[i]->Get();
    if (!now) {
      // The range's data went: the range goes with it.
      RemoveActiveRange(i);
      continue;
    }
    // IsActive reads the range's own pointer, not the link, so the pointer must follow the link
    // here.
    active_ranges_[i].data = now;
    active_ranges_[i].data_path = PathText(*now);
    ++i;
  }
  return VDataTimeSeries::Update(code, hint);
}

bool VDataWrapObject::ResolveReferences() {
  // Only a binding outside this object's tree is looked up again, and a lookup that fails leaves
  // the present link untouched.
  if (!IsInTreeOf(segment_.Get(), *this) && segment_path_) {
    VData* found = FindReference(*segment_path_);
    if (IsSegmentData(found)) segment_.Set(found);
  }
  for (size_t i = 0; i < active_ranges_.size(); ++i) {
    SActiveRange& range = active_ranges_[i];
    if (IsInTreeOf(range.data, *this) || range.data_path.empty()) continue;
    if (VData* found = FindReference(range.data_path)) {
      range.data = found;
      range_links_[i]->Set(found);
    }
  }
  GetTimeRange().SetStatus(VType::kStatusUnset);
  return true;
}

// ---------------------------------------------------------------- posing

bool VDataWrapObject::SegmentPose(int32_t frame, C3Matrix& pose) const {
  VData* segment = segment_.Get();
  if (!segment) return false;
  if (!kinematic_) {
    const VType& value = segment->GetValueAt(frame);
    if (!value.IsSet()) return false;
    pose = value.AsVMatrix();
    return true;
  }
  // A live segment: its position and its rotation vector (axis times angle) at the frame.
  const VType& position = segment->GetValueAt(frame);
  const VType& rotation = segment->GetDeviationAt(frame);
  if (!position.IsSet() || !rotation.IsSet()) return false;
  const C3Vector turn = rotation.AsVVector().GetVector();
  pose.SetIdentity();
  // The vector's length is the angle: (0, 0, 0.5) turns by 0.5 about z. A near-zero vector has no
  // usable direction, so the pose stays unrotated.
  if (turn.Length() > kSmallestTurn) pose.Rotate(turn.Length(), turn);
  pose.Translation() = position.AsVVector().GetVector();
  return true;
}

bool VDataWrapObject::UpdateAtFrame(int32_t frame) {
  if (!geometry_ || !segment_.Get()) return false;
  bool active = true;
  // All ranges must hold at once. The call stands before the flag, so every range is asked even
  // after one has failed.
  for (const SActiveRange& range : active_ranges_) active = range.IsActive(frame) && active;
  if (!active) {
    // The pose of an earlier call stays in the geometry, so callers must ask IsActive as well as
    // look at this result.
    geometry_->SetActive(false);
    return true;
  }
  geometry_->SetActive(true);
  C3Matrix pose;
  if (!SegmentPose(frame, pose)) return false;

  C3Matrix local = local_matrix_;
  C3Vector constraint = constraint_point_.GetVector();
  if (kinematic_) {
    // A live segment's pose carries no size: the placement is held in segment lengths.
    if (auto* kinematic = dynamic_cast<VKinematicSegment*>(segment_.Get())) {
      // With a mean size of 0.4, a placement 0.5 along an axis lands 0.2 from the segment's
      // origin.
      const double size = kinematic->GetSizeRef().GetMean();
      for (int i = 0; i < 3; ++i) {
        local.Translation()[i] *= size;
        constraint[i] *= size;
      }
      if (kind_ != kPoint) local.Scale(size);
    }
  }
  C3Matrix global = local;
  global.Multiply(pose);
  // The constraint point is held in the segment's frame, so it takes the segment's pose alone and
  // not the local placement.
  pose.Transform(constraint);

  double lengths[3];
  C3Vector axes[3];
  // Splits each row into size and direction: (0, 0.03, 0.04) becomes length 0.05 and axis (0, 0.6,
  // 0.8). A zero row stays zero, which avoids a division by zero.
  for (int i = 0; i < 3; ++i) {
    axes[i] = global[i];
    lengths[i] = axes[i].Length();
    if (lengths[i] > 0.0) {
      for (int k = 0; k < 3; ++k) axes[i][k] /= lengths[i];
    }
  }
  // Replaces the sizes that SetKind or SetLocalMatrix took from the local matrix alone, since a
  // kinematic segment's size may have scaled them.
  geometry_->SetDimensions(lengths[0], lengths[1], lengths[2]);
  // The geometry takes the rotation as global = R local: its row k holds component k of the
  // three axes.
  const VWrapVector rows[3] = {{axes[0].x, axes[1].x, axes[2].x},
                               {axes[0].y, axes[1].y, axes[2].y},
                               {axes[0].z, axes[1].z, axes[2].z}};
  geometry_->SetPose(W(global.Translation()), rows);
  geometry_->SetConstraintPoint(W(constraint));
  return true;
}

const VMusclePointArray& VDataWrapObject::ComputeWrapPoints(const C3Vector& start,
                                                            const C3Vector& end, int32_t frame) {
  // The result lives in this member, so the next call overwrites what the returned reference
  // shows; the unset status stands for every early return below.
  contact_points_ = VMusclePointArray();
  contact_points_.SetStatus(VType::kStatusUnset);
  // UpdateAtFrame goes first: its success means that geometry and segment exist, but it also
  // succeeds when a range turns the object off, hence the second test.
  if (!UpdateAtFrame(frame) || !GetWrapObject()->IsActive()) return contact_points_;
  if (!segment_.Get()->GetParent()) return contact_points_;
  VWrapPath path;
  double length = 0.0;
  if (!geometry_->Wrap(W(start), W(end), path, length)) return contact_points_;
  const std::string name = GetWrapSegmentName();
  for (const VWrapPathPoint& point : path)
    contact_points_.GetPoints().emplace_back(point.x, point.y, point.z, name, Metres());
  contact_points_.SetUnit(Metres());
  contact_points_.SetStatus(VType::kStatusSet);
  return contact_points_;
}

const VType& VDataWrapObject::GetValueAt(int32_t frame) const {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  // Tests the ranges itself rather than through UpdateAtFrame, so that reading a value leaves the
  // posed geometry alone.
  for (const SActiveRange& range : active_ranges_) {
    if (!range.IsActive(frame)) return none;
  }
  C3Matrix pose;
  if (!SegmentPose(frame, pose)) return none;
  C3Matrix global = local_matrix_;
  global.Multiply(pose);
  // Kept in a member because a reference is returned; the next call that finds a pose overwrites
  // it.
  global_ = VMatrix(global, Metres());
  global_.SetStatus(VType::kStatusSet);
  return global_;
}

VUnit* VDataWrapObject::GetUnit() const { return Metres(); }

VUnit* VDataWrapObject::GetTimeUnit() const {
  VData* segment = segment_.Get();
  return segment ? segment->GetTimeUnit() : nullptr;
}

const VRange& VDataWrapObject::GetRange() const {
  VData* segment = segment_.Get();
  return segment ? segment->GetRange() : VDataTimeSeries::GetRange();
}

std::string VDataWrapObject::GetDisplayText(bool, bool) const {
  return GetValueAt(0).AsVString(false).GetText();
}

std::string VDataWrapObject::GetDescription() const {
  std::string text = VDataBarElement::GetDescription();
  VTreeNode* parent = GetParent();
  if (!parent) return text;
  text += plat::res::load_string(kDataOrigin) + ": " + parent->GetDisplayName() + "\r\n";
  if (VTreeNode* subject = parent->FindSubjectNode(false))
    text += plat::res::load_string(kSubjectName) + ": " + subject->GetDisplayName() + "\r\n";
  return text;
}

VTreeNode* VDataWrapObject::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolders(folder, element_type::kMuscleSet,
                                         element_type::kWrapObjects);
}

// ---------------------------------------------------------------- record

void VDataWrapObject::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteInt(kind_);
  stream.WriteValue(local_matrix_);
  stream.WriteValue(constraint_point_);
  VData* segment = segment_.Get();
  // A bound segment writes its current path in the stream's style; an unbound one writes the
  // stored path, so an unresolved reference survives.
  model_records::WriteReference(
      stream, segment ? std::optional<std::string>(segment->GetPath(true, stream.GetPathStyle()))
                      : segment_path_);
  stream.WriteUInt(static_cast<uint32_t>(active_ranges_.size()));
  for (const SActiveRange& range : active_ranges_) {
    // The flag is set even for a range known by path alone, so Read takes its path back too.
    stream.WriteBool(1);
    stream.WriteString(range.data ? range.data->GetPath(true, stream.GetPathStyle())
                                  : range.data_path);
    stream.WriteInt(range.component);
    stream.WriteValue(range.range);
  }
  VDataTimeSeries::Write(stream);
}

void VDataWrapObject::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kOwnRecordVersion) stream.FailUnknownVersion(version);
  int32_t kind = kPoint;
  stream.ReadInt(kind);
  stream.ReadValue(local_matrix_);
  local_matrix_.SetStatus(VType::kStatusSet);
  stream.ReadValue(constraint_point_);
  SetSegmentPath(model_records::ReadReference(stream));
  ClearActiveRanges();
  if (version >= 2) {
    uint32_t count = 0;
    stream.ReadUInt(count);
    for (uint32_t i = 0; i < count; ++i) {
      bool has_data = false;
      stream.ReadBool(has_data);
      // A cleared flag has no fields after it, so reading on would take the next entry's bytes.
      if (!has_data) continue;
      SActiveRange range;
      stream.ReadString(range.data_path);
      stream.ReadInt(range.component);
      stream.ReadValue(range.range);
      // Ranges come back as written, without the equality test.
      active_ranges_.push_back(std::move(range));
    }
    // The ranges were added without links, which Update and ResolveReferences reach by index.
    RebuildRangeLinks();
  }
  // Waits until the local matrix is read, because the geometry takes its sizes from it.
  SetKind(kind);
  VDataTimeSeries::Read(stream);
  new_ = false;
}

VVisual* VDataWrapObject::CreateVisual(uint32_t view_kind, VVisual* parent) {
  // Other view kinds, or a missing parent, are left to the base class.
  if (view_kind != kViewWorkspace || !parent)
    return VDataTimeSeries::CreateVisual(view_kind, parent);
  return VSubjectModelServices::Get().CreateWrapObjectVisual(*this, parent);
}
