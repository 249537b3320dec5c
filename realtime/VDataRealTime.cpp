// The live data objects: components written frame by frame and their records.
#include "realtime/VDataRealTime.h"

#include <cmath>
#include <typeinfo>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRTTrace.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VDataRealTimeJoint.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeStick.h"
#include "realtime/VDataRealTimeTime.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "scene3d/VVisualS3dKinds.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

VUnit* Unit(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }

// The raw whole number last published by VDataRealTimeTime::SetComponent, shared by all time
// objects. It has no lock, which works because frames are applied on the user-interface thread.
int32_t g_latest_time = 0;

void ReadVersionOne(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
}

// A reference to a stick's end: version byte 1, present, the end's key path.
void WriteEnd(VObjectStreamer& stream, const VDataRealTime* end) {
  stream.WriteByte(1);
  // An empty end stops after this flag with no path behind it, and ReadEnd must stop at the same
  // place or the fields that follow would be read out of step.
  stream.WriteBool(end != nullptr);
  if (end) stream.WriteString(end->GetPath(true, stream.GetPathStyle()));
}

// The end a reference names: the current end when its path is the same, else the live object
// the application's lookup finds; null, with message 51815 added, when there is none.
VRef<VDataRealTime> ReadEnd(VObjectStreamer& stream, const VRef<VDataRealTime>& current) {
  ReadVersionOne(stream);
  bool present = false;
  stream.ReadBool(present);
  if (!present) return nullptr;
  std::string path;
  stream.ReadString(path);
  // The current path is asked for in the stream's own style, as WriteEnd did, because one path in
  // two styles might not compare equal.
  if (current && current->GetPath(true, stream.GetPathStyle()) == path) return current;
  // The cast makes a node that exists but is no live object count as not found.
  auto* found = dynamic_cast<VDataRealTime*>(VDataModelServices::Get().FindApplicationData(path));
  if (!found) {
    stream.AddMessage(
        LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
    return nullptr;
  }
  return VRef<VDataRealTime>(found);
}

bool IsLengthUnit(const VUnit* unit) {
  // The unit's quantity is matched against a text from the string resources, so the two must
  // agree; a missing unit is no length.
  return unit && unit->IsQuantity(plat::res::load_string(resources::ids::kQuantityLength));
}

// A live object's value as a vector. Live objects hold plain vectors: the exact type is
// recognised by one comparison of its identity, before the general cast (which compares type
// names along the class tree) is tried.
VVector* AsLiveVector(VType* value) {
  if (value && typeid(*value) == typeid(VVector)) return static_cast<VVector*>(value);
  return dynamic_cast<VVector*>(value);
}

}  // namespace

// ---------------------------------------------------------------- base

VDataRealTime::VDataRealTime(size_t component_count)
    : bounds_(C3Vector(-5, -5, 0), C3Vector(5, 5, 0), Unit("m")), divisors_(component_count, 1.0) {}

VDataRealTime::~VDataRealTime() { ReleaseFunction(); }

VVisual* VDataRealTime::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewGraph || !parent) return nullptr;
  VVisual* trace = new VVisualRTTrace(this, TakeFunction());
  parent->AddChild(trace);
  // This drops the creator's reference, so the pointer answered is borrowed and the caller must
  // not release it.
  trace->Release();
  return trace;
}

// A component beyond the divisors is ignored. The new divisor applies to values stored from now
// on; the value already held is not rescaled.
void VDataRealTime::SetScale(uint8_t component, double divisor) {
  if (component < divisors_.size()) divisors_[component] = divisor;
}

double VDataRealTime::Scaled(double value, uint8_t component) const {
  // With a divisor of 1000 a raw 1500 becomes 1.5; a component that has no divisor passes
  // unchanged.
  return component < divisors_.size() ? value / divisors_[component] : value;
}

bool VDataRealTime::MeasuresLength() const { return IsLengthUnit(GetUnit()); }

// Takes over the caller's reference to the shown visual, so callers hand in a fresh object and
// leave its count alone. The answer is the group that ends up in the parent, either the new one or
// the equal one it was merged into, and null when neither is found there.
VVisual* VDataRealTime::AddWorkspaceGroup(VVisual* shown, VVisual* parent) {
  auto* group = new VVisualS3d(nullptr, 1);
  if (VTreeNode* folder = GetParent()) group->SetName(folder->GetPath(false, 0));
  group->AddChild(shown);
  shown->Release();
  // A 3-D parent merges a group equal to one it holds into that one, and the new group goes.
  group->AddRef();
  parent->AddChild(group);
  VVisual* result = group->GetParentVisual() == parent ? group : nullptr;
  // The name is copied while the group is sure to exist: if the parent did not keep it, the two
  // releases below, one for the creator's reference and one for the extra one, destroy it.
  const std::string name = group->GetName();
  group->Release();
  group->Release();
  // Searches when the new group was not adopted: the first 3-D visual with no data object, the
  // class code "S3D" and the same name is taken as the group merged into.
  for (int32_t i = 0; !result && i < parent->GetChildCount(); ++i) {
    VVisual* child = parent->ChildAt(i);
    if (dynamic_cast<VVisualS3d*>(child) && !dynamic_cast<VVisualS3d*>(child)->GetData() &&
        child->GetClassCode() == "S3D" && child->GetName() == name)
      result = child;
  }
  return result;
}

void VDataRealTime::AddShowObjectCommand(plat::menu::Menu& menu) {
  namespace ids = resources::ids;
  if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObject))
    menu.set_default(kCommandShowObject);
}

// ---------------------------------------------------------------- marker

VDataRealTimeMarker::VDataRealTimeMarker() : VDataRealTime(3) {
  SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("m")), nullptr);
}

VDataRealTimeMarker::~VDataRealTimeMarker() = default;

VRef<VDataBarElement> VDataRealTimeMarker::CreateInstance() const {
  return MakeRef<VDataRealTimeMarker>();
}

// Expects x, y and z in that order and the flag last, since the status is worked out when z
// arrives. A component above 3 is ignored.
void VDataRealTimeMarker::SetComponent(double value, uint8_t component) {
  auto* vector = AsLiveVector(GetMutableValue());
  if (!vector) return;
  switch (component) {
    case 0:
      vector->x = Scaled(value, 0);
      break;
    case 1:
      vector->y = Scaled(value, 1);
      break;
    case 2:
      vector->z = Scaled(value, 2);
      // By now x and y belong to the same frame, so the whole vector can be tested for zero. A
      // flag that follows overrides this: 0, 0, 0 and then flag 0 leaves a marker at the origin
      // that counts as set.
      vector->SetStatus(vector->x == 0 && vector->y == 0 && vector->z == 0 ? VType::kStatusUnset
                                                                           : VType::kStatusSet);
      break;
    case 3:
      vector->SetStatus(value != 0 ? VType::kStatusUnset : VType::kStatusSet);
      break;
    default:
      break;
  }
}

// Sets the status without looking at the coordinates, so a position of 0, 0, 0 counts as present
// here, unlike after component 2 alone.
void VDataRealTimeMarker::SetPresent(const std::array<double, 3>& position) {
  auto* vector = AsLiveVector(GetMutableValue());
  if (!vector) return;
  vector->x = Scaled(position[0], 0);
  vector->y = Scaled(position[1], 1);
  vector->z = Scaled(position[2], 2);
  vector->SetStatus(VType::kStatusSet);
}

void VDataRealTimeMarker::SetMissing() {
  // The coordinates keep their last values; the status alone says that they do not count.
  if (auto* vector = AsLiveVector(GetMutableValue())) vector->SetStatus(VType::kStatusUnset);
}

VVisual* VDataRealTimeMarker::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace) return VDataRealTime::CreateVisual(view_kind, parent);
  if (!parent || !MeasuresLength()) return nullptr;
  return AddWorkspaceGroup(new VVisualS3dMarker(this, 1), parent);
}

void VDataRealTimeMarker::BuildContextMenu(plat::menu::Menu& menu) {
  if (!HasOpenReport()) return;
  const VPreferences::ValueUnits units{"vector", GetUnit()};
  VPreferences::Instance().AppendComponentsMenu(menu, units, GetDisplayName());
  if (MeasuresLength()) AddShowObjectCommand(menu);
}

void VDataRealTimeMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
}

void VDataRealTimeMarker::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  // The values already held, such as the constructor's zero vector, go first so that they do not
  // mix with those of the record.
  ClearValues();
  VDataSingleValue::Read(stream);
}

// ---------------------------------------------------------------- stick

VRef<VDataBarElement> VDataRealTimeStick::CreateInstance() const {
  return MakeRef<VDataRealTimeStick>();
}

void VDataRealTimeStick::SetEnds(VDataRealTime* a, VDataRealTime* b) {
  end_a_ = VRef<VDataRealTime>(a);
  end_b_ = VRef<VDataRealTime>(b);
}

// Asks the ends and not the stick, whose own inherited vector plays no part in drawing it.
bool VDataRealTimeStick::HasLengthEnds() const {
  return end_a_ && end_b_ && end_a_->MeasuresLength() && end_b_->MeasuresLength();
}

VVisual* VDataRealTimeStick::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || !parent || !HasLengthEnds()) return nullptr;
  auto* stick = new VVisualS3dStick(end_a_.get(), end_b_.get(), 1);
  stick->SetColour(colour_);
  stick->SetStyle(2);
  return AddWorkspaceGroup(stick, parent);
}

void VDataRealTimeStick::BuildContextMenu(plat::menu::Menu& menu) {
  if (HasOpenReport() && HasLengthEnds()) AddShowObjectCommand(menu);
}

// Leaves out the inherited single-value record: a stick is stored as its two ends and its colour.
void VDataRealTimeStick::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  WriteEnd(stream, end_a_.get());
  WriteEnd(stream, end_b_.get());
  stream.WriteUInt(colour_);
}

void VDataRealTimeStick::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VRef<VDataRealTime> a = ReadEnd(stream, end_a_);
  VRef<VDataRealTime> b = ReadEnd(stream, end_b_);
  stream.ReadUInt(colour_);
  // The ends are replaced once the whole record has been read, so an exception from the stream
  // before this point leaves both old ends in place.
  end_a_ = std::move(a);
  end_b_ = std::move(b);
}

// ---------------------------------------------------------------- segment and joint

void VDataRealTime::SetPoseComponent(double value, uint8_t component) {
  if (component > 5) return;
  // Component 4, for example, goes to the deviation, and 4 % 3 = 1 picks its y, divided by the
  // divisor of component 4. Unlike the marker's setter, this one leaves the status alone.
  auto* vector = AsLiveVector(component < 3 ? GetMutableValue() : GetMutableDeviation());
  if (!vector) return;
  const double scaled = Scaled(value, component);
  switch (component % 3) {
    case 0:
      vector->x = scaled;
      break;
    case 1:
      vector->y = scaled;
      break;
    default:
      vector->z = scaled;
      break;
  }
}

VDataRealTimeSegment::VDataRealTimeSegment() : VDataRealTime(6) {
  SetElementType(element_type::kSegment);
  // The metre of the value is what lets the segment pass MeasuresLength and be drawn in the
  // workspace. Both vectors must exist, because the setters fill vectors and do not create them.
  SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("m")),
             std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("rad")));
}

VDataRealTimeSegment::~VDataRealTimeSegment() = default;

VRef<VDataBarElement> VDataRealTimeSegment::CreateInstance() const {
  return MakeRef<VDataRealTimeSegment>();
}

void VDataRealTimeSegment::SetComponent(double value, uint8_t component) {
  SetPoseComponent(value, component);
}

void VDataRealTimeSegment::SetPose(const std::array<double, 3>& position,
                                   const std::array<double, 3>& rotation) {
  if (auto* vector = AsLiveVector(GetMutableValue())) {
    vector->x = Scaled(position[0], 0);
    vector->y = Scaled(position[1], 1);
    vector->z = Scaled(position[2], 2);
  }
  if (auto* vector = AsLiveVector(GetMutableDeviation())) {
    vector->x = Scaled(rotation[0], 3);
    vector->y = Scaled(rotation[1], 4);
    vector->z = Scaled(rotation[2], 5);
  }
}

VVisual* VDataRealTimeSegment::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace) return VDataRealTime::CreateVisual(view_kind, parent);
  if (!parent || !MeasuresLength()) return nullptr;
  VTreeNode* folder = GetParent();
  // A subject above the folder is required, as its name decides which display set takes the
  // segment; segments of the same subject share one set under a parent.
  VTreeNode* subject = folder ? folder->FindAncestorOfType(element_type::kSubjectData) : nullptr;
  if (!subject) return nullptr;
  const std::string subject_name = subject->GetDisplayName();
  VVisual* display_set = nullptr;
  for (int32_t i = 0; i < parent->GetChildCount() && !display_set; ++i) {
    VVisual* child = parent->ChildAt(i);
    if (dynamic_cast<VVisualS3dDisplaySet*>(child) && child->GetName() == subject_name)
      display_set = child;
  }
  if (!display_set) {
    display_set = new VVisualS3dDisplaySet(nullptr, 1);
    display_set->SetName(subject_name);
    // A parent that does not take the set leaves it to its creator's reference, which goes now.
    const bool adopted = parent->AddChild(display_set) != 0;
    display_set->Release();
    if (!adopted) return nullptr;
  }
  // The folder cannot be null here, since without it there is no subject and the method has
  // returned.
  auto* segment = new VVisualS3dSegment(this, 1, folder->GetDisplayName());
  display_set->AddChild(segment);
  segment->Release();
  return segment;
}

void VDataRealTimeSegment::BuildContextMenu(plat::menu::Menu& menu) {
  if (HasOpenReport() && MeasuresLength()) AddShowObjectCommand(menu);
}

void VDataRealTimeSegment::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
}

void VDataRealTimeSegment::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  ClearValues();
  VDataSingleValue::Read(stream);
}

// With six divisors and the same two vectors as a segment, a joint stores poses in the same way.
// It has no CreateVisual of its own, so the base gives it a graph trace and nothing in the
// workspace.
VDataRealTimeJoint::VDataRealTimeJoint()
    : VDataRealTime(6), VKinematicJoint(VKinematicJoint::kUntyped) {
  SetElementType(element_type::kJoint);
  SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("m")),
             std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("rad")));
}

VDataRealTimeJoint::~VDataRealTimeJoint() = default;

VRef<VDataBarElement> VDataRealTimeJoint::CreateInstance() const {
  return MakeRef<VDataRealTimeJoint>();
}

void VDataRealTimeJoint::SetComponent(double value, uint8_t component) {
  SetPoseComponent(value, component);
}

void VDataRealTimeJoint::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
}

void VDataRealTimeJoint::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  ClearValues();
  VDataSingleValue::Read(stream);
}

// ---------------------------------------------------------------- time

VDataRealTimeTime::VDataRealTimeTime() : VDataRealTime(1) {
  SetValueAt(0, std::make_unique<VDouble>(1.0, Unit("s")), nullptr);
}

VDataRealTimeTime::~VDataRealTimeTime() = default;

VRef<VDataBarElement> VDataRealTimeTime::CreateInstance() const {
  return MakeRef<VDataRealTimeTime>();
}

int32_t VDataRealTimeTime::GetLatestTime() { return g_latest_time; }

// Divides for the stored seconds but publishes the raw number: with a divisor of 100, frame 250 is
// stored as 2.5 s and published as 250. When the value is no VDouble, nothing is published either.
void VDataRealTimeTime::SetComponent(double value, uint8_t) {
  auto* number = dynamic_cast<VDouble*>(GetMutableValue());
  if (!number) return;
  number->SetValue(Scaled(value, 0));
  if (!number->IsSet()) number->SetStatus(VType::kStatusSet);
  // The integer part, wrapped to 32 bits: a server's frame numbers are unsigned and may run past
  // the signed range, where the time must still move on by one a frame.
  if (std::isfinite(value) && std::fabs(value) < 9.2e18) {
    // For example, 4294967295 becomes -1 and the next frame, 4294967296, becomes 0, still one step
    // on.
    g_latest_time = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
  }
}

// ---------------------------------------------------------------- registration

// Each live class creates its own kind, so that what it writes is read back by its own reader
// (a stick's ends, a segment's version byte, the time's empty record).
void RegisterRealTimeDataClasses() {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  // The names are those the classes' GetClassName methods return, so the two must change together.
  registry.SetPrototype("VDataRealTimeMarker", MakeRef<VDataRealTimeMarker>());
  registry.SetPrototype("VDataRealTimeSegment", MakeRef<VDataRealTimeSegment>());
  registry.SetPrototype("VDataRealTimeJoint", MakeRef<VDataRealTimeJoint>());
  registry.SetPrototype("VDataRealTimeStick", MakeRef<VDataRealTimeStick>());
  registry.SetPrototype("VDataRealTimeTime", MakeRef<VDataRealTimeTime>());
}
