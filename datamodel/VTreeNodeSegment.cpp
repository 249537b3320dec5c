/*
 * Implements a tree folder that carries two data objects, a segment and a joint, beside the
 * children and data of an ordinary folder. Both slots change through Own, which keeps the folder
 * registered as an owner of whatever they hold. A slot may be empty, so most operations test it,
 * forward to each part present and then fall back on the base folder, while the getters and
 * EnsureParts create what is lacking. Saving and loading need both parts and run through them in
 * one fixed order.
 */
#include "datamodel/VTreeNodeSegment.h"

#include <algorithm>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataClassFactory.h"
#include "datamodel/VElementType.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

constexpr const char* kSegmentClass = "VDataSegment";
constexpr const char* kRealTimeSegmentClass = "VDataRealTimeSegment";
constexpr const char* kJointClass = "VDataJoint";

// The trial-neutral form of a folder component ("ACTIVE" cut to the key's length).
constexpr const char* kActiveComponent = "ACTIVE";

// The names of the segment folders below the folder (the folder itself not included).
void InsertSegmentNamesBelow(VTreeNode& folder, std::set<std::string>& names) {
  std::vector<VTreeNode*> below;
  folder.CollectNodesOfType(element_type::kSegment, below);
  for (VTreeNode* node : below) names.insert(node->GetDisplayName());
}

}  // namespace

// SegmentClassName reads real_time_, so the flag has to be set before the parts are created.
VTreeNodeSegment::VTreeNodeSegment(bool real_time) : real_time_(real_time) {
  SetElementType(element_type::kSegment);
  // Null while the classes are not registered (the registry's own prototype among them).
  const VDataClassFactory& factory = VDataClassFactory::Get();
  Own(segment_data_, factory.CreateData(SegmentClassName()));
  Own(joint_data_, factory.CreateData(kJointClass));
}

// Either argument may be null; the matching getter then creates a default part on first use.
VTreeNodeSegment::VTreeNodeSegment(VRef<VData> segment_data, VRef<VData> joint_data) {
  SetElementType(element_type::kSegment);
  Own(segment_data_, std::move(segment_data));
  Own(joint_data_, std::move(joint_data));
}

// The copy gets part objects of its own instead of sharing the source's, and a slot empty in the
// source stays empty here.
VTreeNodeSegment::VTreeNodeSegment(const VTreeNodeSegment& source)
    : VTreeNode(source), real_time_(source.real_time_) {
  if (source.segment_data_)
    Own(segment_data_, DynamicRefCast<VData>(source.segment_data_->CreateInstance()));
  if (source.joint_data_)
    Own(joint_data_, DynamicRefCast<VData>(source.joint_data_->CreateInstance()));
}

// Clearing through Own withdraws this folder as owner; a part kept alive by another reference
// would otherwise still list a destroyed folder.
VTreeNodeSegment::~VTreeNodeSegment() {
  Own(segment_data_, nullptr);
  Own(joint_data_, nullptr);
}

// The old part is told first, because the assignment may release its last reference. Null empties
// the slot.
void VTreeNodeSegment::Own(VRef<VData>& slot, VRef<VData> data) {
  if (slot) slot->RemoveOwner(this);
  slot = std::move(data);
  if (slot) slot->AddOwner(this);
}

const char* VTreeNodeSegment::SegmentClassName() const {
  return real_time_ ? kRealTimeSegmentClass : kSegmentClass;
}

// Retries the creation that found no class in the constructor, and can still return null if the
// class remains unregistered.
VData* VTreeNodeSegment::GetSegmentData() {
  if (!segment_data_) Own(segment_data_, VDataClassFactory::Get().CreateData(SegmentClassName()));
  return segment_data_.get();
}

VData* VTreeNodeSegment::GetJointData() {
  if (!joint_data_) Own(joint_data_, VDataClassFactory::Get().CreateData(kJointClass));
  return joint_data_.get();
}

void VTreeNodeSegment::SetSegmentData(VRef<VData> data) { Own(segment_data_, std::move(data)); }

void VTreeNodeSegment::SetJointData(VRef<VData> data) { Own(joint_data_, std::move(data)); }

// Write and Read dereference both parts straight after this call, so they depend on a failure here
// not returning to them.
void VTreeNodeSegment::EnsureParts(VObjectStreamer& stream) {
  const auto fail_class = [&stream](const char* class_name) {
    stream.FailWithText(resources::ids::kTreeCannotCreateClass,
                        LoadMessageText(resources::ids::kTreeCannotCreateClass, {class_name}));
  };
  if (!GetSegmentData()) fail_class(SegmentClassName());
  if (!GetJointData()) fail_class(kJointClass);
}

void VTreeNodeSegment::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  menu.append(kSeparator);
  // An entry already in the menu is relabelled with the plural text instead of being added twice;
  // only a newly added one becomes the default.
  if (menu.position_of(VData::kCommandShowObject) >= 0) {
    menu.modify(VData::kCommandShowObject, kByCommand | kString, VData::kCommandShowObject,
                plat::res::load_string(ids::kDataShowObjects));
  } else {
    menu.append(kString, VData::kCommandShowObject, plat::res::load_string(ids::kDataShowObject));
    menu.set_default(VData::kCommandShowObject);
  }
  menu.append(kSeparator);
  menu.append(kString, kCommandSetAsRoot, plat::res::load_string(ids::kSegmentSetAsRoot));
  menu.append(kString, kCommandSetParent, plat::res::load_string(ids::kSegmentSetParent));
  if (segment_data_) segment_data_->BuildContextMenu(menu);
  if (joint_data_) joint_data_->BuildContextMenu(menu);
}

// Both visuals are created even though one is returned; leaving early once the segment has its
// visual would skip the joint's.
VVisual* VTreeNodeSegment::CreateVisual(uint32_t view_kind, VVisual* parent) {
  VVisual* segment = segment_data_ ? segment_data_->CreateVisual(view_kind, parent) : nullptr;
  VVisual* joint = joint_data_ ? joint_data_->CreateVisual(view_kind, parent) : nullptr;
  return segment ? segment : joint;
}

bool VTreeNodeSegment::ResolveReferences() {
  if (segment_data_ && !segment_data_->ResolveReferences()) return false;
  if (joint_data_ && !joint_data_->ResolveReferences()) return false;
  return VTreeNode::ResolveReferences();
}

bool VTreeNodeSegment::HasNoObservers() const {
  if (segment_data_ && !segment_data_->HasNoObservers()) return false;
  if (joint_data_ && !joint_data_->HasNoObservers()) return false;
  return VTreeNode::HasNoObservers();
}

bool VTreeNodeSegment::HasNoDependents() const {
  if (segment_data_ && !segment_data_->HasNoDependents()) return false;
  if (joint_data_ && !joint_data_->HasNoDependents()) return false;
  return VTreeNode::HasNoDependents();
}

// On success the path is left cut down to what the match did not consume. A folder is addressed
// with a closing slash: "Foot/" gives the folder named "Foot", while "Foot" alone gives null.
VDataBarElement* VTreeNodeSegment::MatchesPath(std::string& path, bool use_key) {
  if (path.find('/', 1) == std::string::npos) return nullptr;
  const std::string name = GetName(use_key);
  // With a five-character name, the path's first four characters are compared with "ACTI". A
  // one-character name would compare nothing and match every path, hence the test on n.
  const size_t n = name.size();
  // Only the trial selected on the data bar answers to the trial-neutral form; the folder's
  // lookup says so.
  if (n > 1 &&
      path.compare(0, n - 1, std::string(kActiveComponent, std::min<size_t>(n - 1, 6))) == 0)
    return VTreeNode::MatchesPath(path, use_key);
  // The slash test keeps "Foot" from matching "Footer/x". The size test must come before path[n]
  // is read.
  if (path.compare(0, n, name) != 0 || path.size() <= n || path[n] != '/') return nullptr;
  path.erase(0, n + 1);
  if (path.empty()) return this;
  if (VData* data = FindData(path, use_key, false)) return data;
  // The segment and the joint are not in the data array, yet paths name them like data.
  for (VData* part : {segment_data_.get(), joint_data_.get()}) {
    // The part must be the whole remaining path, and its display name is used even when use_key is
    // set. Data in the array wins over a part of the same name.
    if (part && path == part->GetDisplayName()) return part;
  }
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    // Each child starts from the same remaining path.
    std::string rest = path;
    if (VDataBarElement* found = GetChild(i)->MatchesPath(rest, use_key)) {
      path = std::move(rest);
      return found;
    }
  }
  return nullptr;
}

// Only a zero marker is passed on to the parent; any other stays on this folder.
void VTreeNodeSegment::SetPlaceholder(intptr_t marker, bool) {
  VTreeNode::SetPlaceholder(marker, false);
  if (marker == 0 && GetParent()) GetParent()->SetPlaceholder(0, false);
}

// The copy constructor receives nothing but the source, so the choice travels as a flag set
// beforehand. It goes back to 1 afterwards, whatever it was before.
VRef<VTreeNode> VTreeNodeSegment::Duplicate(bool with_contents) {
  SetCopyContents(with_contents ? 1 : 0);
  VRef<VTreeNode> copy(new VTreeNodeSegment(*this));
  SetCopyContents(1);
  return copy;
}

// Climbs to the file folder, or to the root if there is none, taking each ancestor and its other
// branches. With A holding B and C, and this folder in B, the result is A, B and C. The branch
// just climbed from is skipped, which keeps this folder's own subtree out.
void VTreeNodeSegment::CollectSurroundingSegmentNames(std::set<std::string>& names) {
  names.clear();
  const VTreeNode* came_from = this;
  for (VTreeNode* node = GetParent(); node; came_from = node, node = node->GetParent()) {
    if (node->GetElementType() == element_type::kSegment) names.insert(node->GetDisplayName());
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
      VTreeNode* branch = node->GetChild(i);
      if (branch == came_from) continue;
      if (branch->GetElementType() == element_type::kSegment)
        names.insert(branch->GetDisplayName());
      InsertSegmentNamesBelow(*branch, names);
    }
    if (node->GetElementType() == element_type::kFile) break;
  }
}

void VTreeNodeSegment::CollectSegmentNamesBelow(std::set<std::string>& names) {
  names.clear();
  InsertSegmentNamesBelow(*this, names);
}

VRef<VDataBarElement> VTreeNodeSegment::CreateInstance() const {
  return VRef<VDataBarElement>(new VTreeNodeSegment(*this));
}

// The parts are secured before the first byte, so a missing class is reported ahead of any output.
// Read expects this same sequence and accepts only this version.
void VTreeNodeSegment::Write(VObjectStreamer& stream) {
  EnsureParts(stream);
  stream.WriteByte(kOwnRecordVersion);
  VTreeNode::Write(stream);
  segment_data_->Write(stream);
  joint_data_->Write(stream);
}

void VTreeNodeSegment::Read(VObjectStreamer& stream) {
  EnsureParts(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kOwnRecordVersion) stream.FailUnknownVersion(version);
  VTreeNode::Read(stream);
  segment_data_->Read(stream);
  joint_data_->Read(stream);
}
