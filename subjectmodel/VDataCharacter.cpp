/*
 * Converts a subject's segment tree between absolute and size-relative values, gathers the time
 * range and box of the trajectories below it, and passes model edits on. The tree work starts at
 * GetParent(), the folder holding the character, so a character outside a folder finds nothing to
 * walk. The flag normalised_ must agree with the numbers held in the tree. Range and box are
 * gathered on first request and kept until ComputeRangeAndBounds runs again. Edits arrive through
 * Update.
 */
#include "subjectmodel/VDataCharacter.h"

#include <cmath>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnitManager.h"

namespace {

// The factor that takes lengths held in units of `size` to absolute values (or back); a size
// of 0 or one that is not finite scales nothing.
double SizeFactor(double size, bool to_normalised) {
  // Zero must not reach the division, and NaN or infinity would spread into the values multiplied
  // by it. With size 0.4 the factor is 2.5 when normalising and 0.4 on the way back, so 0.2
  // becomes 0.5 and then 0.2 again.
  if (size == 0.0 || !std::isfinite(size)) return 1.0;
  return to_normalised ? 1.0 / size : size;
}

void ScaleVector(VVector& vector, double factor) {
  vector.x *= factor;
  vector.y *= factor;
  vector.z *= factor;
}

}  // namespace

VDataCharacter::VDataCharacter(bool real_time) : real_time_(real_time) {
  SetElementType(element_type::kSkeleton);
  time_range_.SetUnit(VUnitManager::Instance().FindUnit("s"));
}

VDataCharacter::~VDataCharacter() = default;

void VDataCharacter::SetNormalised(bool normalised) {
  // Converting twice would scale the values twice, so an unchanged flag ends here. MarkAbsolute
  // and MarkNormalised set the flag alone, and this test relies on what they set.
  if (normalised == normalised_) return;
  normalised_ = normalised;
  // Every root segment (an MKR import puts its bones side by side) takes the same form.
  if (VTreeNode* skeleton = GetParent()) {
    for (int32_t i = 0; i < skeleton->GetChildCount(); ++i)
      ScaleSegmentTree(skeleton->GetChild(i), normalised, 1.0);
  }
}

void VDataCharacter::ScaleSegmentTree(VTreeNode* node, bool to_normalised, double parent_size) {
  auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
  auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  if (!segment) return;
  const double own = segment->GetSizeRef().GetMean();
  const double f = SizeFactor(own, to_normalised);
  const double g = SizeFactor(parent_size, to_normalised);

  VVectorGaussian position;
  segment->GetPosition(position);
  position *= g;
  segment->SetPosition(position, false);

  VVector minimum, maximum, centre, inertia;
  segment->GetBounds(minimum, maximum);
  segment->GetMassCentre(centre);
  segment->GetInertia(inertia);
  // Inertia takes the same single factor as the lengths, not a power of it; both directions must
  // agree on this to cancel out.
  for (VVector* vector : {&minimum, &maximum, &centre, &inertia}) ScaleVector(*vector, f);
  segment->SetBounds(minimum, maximum);
  segment->SetMassCentre(centre);
  segment->SetInertia(inertia);

  if (auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData())) {
    VVectorGaussian joint_position;
    joint->GetPosition(joint_position);
    joint_position *= f;
    joint->SetPosition(joint_position, false);
  }
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* marker = dynamic_cast<VDataMarker*>(folder->GetData(i));
    if (!marker) continue;
    VVectorGaussian marker_position;
    marker->GetPosition(marker_position);
    marker_position *= f;
    marker->SetPosition(marker_position, false);
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i)
    ScaleSegmentTree(folder->GetChild(i), to_normalised, own);
}

VTreeNodeSegment* VDataCharacter::GetRootSegmentFolder() const {
  VTreeNode* parent = GetParent();
  if (!parent || parent->GetChildCount() == 0) return nullptr;
  return dynamic_cast<VTreeNodeSegment*>(parent->GetChild(0));
}

namespace {

// Widens range and box in place, so one pair of objects collects the whole recursion. Unlike in
// ScaleSegmentTree, a folder without a segment still contributes its joint, markers and child
// segment folders.
void GatherFolder(VTreeNodeSegment& folder, VRange& range, VBoundingBox& box) {
  if (auto* segment = dynamic_cast<VDataSegment*>(folder.GetSegmentData())) {
    for (VDataSegment::EMarker slot : {VDataSegment::kMarkerO, VDataSegment::kMarkerA,
                                       VDataSegment::kMarkerL, VDataSegment::kMarkerP}) {
      VData* marker = segment->GetMarker(slot);
      if (!marker) continue;
      range.Unite(marker->GetRange());
      box = box.Union(marker->GetBounds());
    }
  }
  if (auto* joint = dynamic_cast<VDataJoint*>(folder.GetJointData())) {
    if (VData* source = joint->GetSource()) range.Unite(source->GetRange());
  }
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    auto* marker = dynamic_cast<VDataMarker*>(folder.GetData(i));
    VData* source = marker ? marker->GetSource() : nullptr;
    if (!source) continue;
    range.Unite(source->GetRange());
    box = box.Union(source->GetBounds());
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (auto* child = dynamic_cast<VTreeNodeSegment*>(folder.GetChild(i)))
      GatherFolder(*child, range, box);
  }
}

}  // namespace

void VDataCharacter::ComputeRangeAndBounds() {
  if (real_time_) return;
  time_range_.SetStatus(VType::kStatusUnset);
  bounds_.SetStatus(VType::kStatusUnset);
  // The model's range and box take in every root segment's tree.
  VTreeNode* skeleton = GetParent();
  for (int32_t i = 0; skeleton && i < skeleton->GetChildCount(); ++i) {
    if (auto* root = dynamic_cast<VTreeNodeSegment*>(skeleton->GetChild(i)))
      GatherFolder(*root, time_range_, bounds_);
  }
}

void VDataCharacter::EnsureRangeAndBounds() const {
  // Only the range's status is tested, so the two statuses have to change together. Marking both
  // as set even when no trajectory was found keeps later requests from walking the tree again. For
  // a live model the gather returns at once, and callers get the range and box as they stand.
  if (time_range_.IsSet()) return;
  const_cast<VDataCharacter*>(this)->ComputeRangeAndBounds();
  time_range_.SetStatus(VType::kStatusSet);
  bounds_.SetStatus(VType::kStatusSet);
}

const VRange& VDataCharacter::GetRange() const {
  EnsureRangeAndBounds();
  return time_range_;
}

const VBoundingBox& VDataCharacter::GetBounds() const {
  EnsureRangeAndBounds();
  return bounds_;
}

int VDataCharacter::Update(int code, VHint*) {
  if (code != kCodeModelEdited) return 0;
  // The refresh is requested only while a workspace visual observes the character. The active time
  // is announced last, after the muscles' observers have heard of the change.
  if (GetObservingVisualFlags() & kViewWorkspace)
    VSubjectModelServices::Get().RefreshCharacterVisual(*this);
  AnnounceMusclesChanged();
  VSubjectModelServices::Get().NotifyActiveTimeChanged();
  return 0;
}

void VDataCharacter::AnnounceMusclesChanged() {
  // A muscle's path follows the segments it is fixed to: whatever shows its values (a graph
  // of its length or moment arm) computes them again from the edited model.
  VTreeNode* skeleton = GetParent();
  VTreeNode* subject = skeleton ? skeleton->FindSubjectNode(false) : nullptr;
  VTreeNode* muscle_set = subject ? subject->FindNodeOfType(element_type::kMuscleSet) : nullptr;
  if (!muscle_set) return;
  // The muscles are collected before the first is notified, so an observer that changes the tree
  // in response cannot disturb the walk. The references keep the collected muscles alive until the
  // notifying loop is done.
  std::vector<VRef<VData>> muscles;
  std::vector<VTreeNode*> folders{muscle_set};
  // An explicit stack replaces recursion, so muscles in nested folders are found too.
  while (!folders.empty()) {
    VTreeNode* folder = folders.back();
    folders.pop_back();
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      if (dynamic_cast<VDataMuscle*>(folder->GetData(i))) muscles.emplace_back(folder->GetData(i));
    }
    for (int32_t i = 0; i < folder->GetChildCount(); ++i) folders.push_back(folder->GetChild(i));
  }
  for (const VRef<VData>& muscle : muscles) {
    VHint hint(muscle.get());
    muscle->Update(model_data::kCodeDataChanged, &hint);
  }
}

VTreeNode* VDataCharacter::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolder(folder, element_type::kSkeleton);
}

const VType& VDataCharacter::GetValueAt(int32_t) const {
  return VTypeRegistry::Instance().GetNoValue();
}

const VType& VDataCharacter::GetDeviationAt(int32_t) const {
  return VTypeRegistry::Instance().GetNoValue();
}

void VDataCharacter::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  // Appended ahead of the base class's commands, so it comes before them in the menu.
  menu.append(kString, kCommandShowObject,
              plat::res::load_string(resources::ids::kDataShowObjects));
  menu.set_default(kCommandShowObject);
  VDataUnmapped::BuildContextMenu(menu);
}

VVisual* VDataCharacter::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || !parent) return nullptr;
  return VSubjectModelServices::Get().CreateCharacterVisual(*this, parent);
}

VRef<VDataBarElement> VDataCharacter::CreateInstance() const {
  return MakeRef<VDataCharacter>(false);
}

// Read takes the fields back in exactly this order. The stick count precedes the sticks because
// nothing else marks where they end.
void VDataCharacter::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
  stream.WriteString(skeleton_name_);
  stream.WriteString(marker_set_name_);
  stream.WriteUInt(static_cast<uint32_t>(sticks_.size()));
  for (const VMarkerStick& stick : sticks_) {
    stream.WriteString(stick.marker1);
    stream.WriteString(stick.marker2);
    stream.WriteValue(stick.colour);
  }
}

// The form flag is not touched here: a new object starts as normalised, so a caller whose values
// are absolute has to call MarkAbsolute.
void VDataCharacter::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kRecordVersion);
  VData::Read(stream);
  stream.ReadString(skeleton_name_);
  stream.ReadString(marker_set_name_);
  uint32_t count = 0;
  stream.ReadUInt(count);
  for (uint32_t i = 0; i < count; ++i) {
    VMarkerStick stick("", "", VVector());
    stream.ReadString(stick.marker1);
    stream.ReadString(stick.marker2);
    stream.ReadValue(stick.colour);
    sticks_.push_back(std::move(stick));
  }
}
