#include "datamodel/VTreeNodeSegment.h"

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
constexpr const char* kJointClass = "VDataJoint";

}  // namespace

VTreeNodeSegment::VTreeNodeSegment() {
  SetElementType(element_type::kSegment);
}

VTreeNodeSegment::VTreeNodeSegment(VRef<VData> segment_data, VRef<VData> joint_data)
    : VTreeNodeSegment() {
  Own(segment_data_, std::move(segment_data));
  Own(joint_data_, std::move(joint_data));
}

VTreeNodeSegment::VTreeNodeSegment(const VTreeNodeSegment& source) : VTreeNode(source) {
  if (source.segment_data_)
    Own(segment_data_, DynamicRefCast<VData>(source.segment_data_->CreateInstance()));
  if (source.joint_data_)
    Own(joint_data_, DynamicRefCast<VData>(source.joint_data_->CreateInstance()));
}

VTreeNodeSegment::~VTreeNodeSegment() {
  Own(segment_data_, nullptr);
  Own(joint_data_, nullptr);
}

void VTreeNodeSegment::Own(VRef<VData>& slot, VRef<VData> data) {
  if (slot) slot->RemoveOwner(this);
  slot = std::move(data);
  if (slot) slot->AddOwner(this);
}

VData* VTreeNodeSegment::GetSegmentData() {
  if (!segment_data_) Own(segment_data_, VDataClassFactory::Get().CreateData(kSegmentClass));
  return segment_data_.get();
}

VData* VTreeNodeSegment::GetJointData() {
  if (!joint_data_) Own(joint_data_, VDataClassFactory::Get().CreateData(kJointClass));
  return joint_data_.get();
}

void VTreeNodeSegment::SetSegmentData(VRef<VData> data) { Own(segment_data_, std::move(data)); }

void VTreeNodeSegment::SetJointData(VRef<VData> data) { Own(joint_data_, std::move(data)); }

void VTreeNodeSegment::EnsureParts(VObjectStreamer& stream) {
  const auto fail_class = [&stream](const char* class_name) {
    stream.FailWithText(resources::ids::kTreeCannotCreateClass,
                        LoadMessageText(resources::ids::kTreeCannotCreateClass, {class_name}));
  };
  if (!GetSegmentData()) fail_class(kSegmentClass);
  if (!GetJointData()) fail_class(kJointClass);
}

void VTreeNodeSegment::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  menu.append(kSeparator);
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

VDataBarElement* VTreeNodeSegment::MatchesPath(std::string& path, bool use_key) {
  // The folder's own component is matched by the folder's lookup; the two parts answer to the
  // rest when no data object of the folder does.
  std::string rest = path;
  VDataBarElement* found = VTreeNode::MatchesPath(rest, use_key);
  if (found != this && found) {
    path = std::move(rest);
    return found;
  }
  if (found == this) {
    path = std::move(rest);
    return this;
  }
  const std::string name = GetName(use_key);
  if (path.size() <= name.size() || path.compare(0, name.size(), name) != 0 ||
      path[name.size()] != '/')
    return nullptr;
  const std::string remainder = path.substr(name.size() + 1);
  for (VData* part : {segment_data_.get(), joint_data_.get()}) {
    if (part && remainder == part->GetDisplayName()) {
      path.clear();
      return part;
    }
  }
  return nullptr;
}

void VTreeNodeSegment::SetPlaceholder(intptr_t marker, bool) {
  VTreeNode::SetPlaceholder(marker, false);
  if (marker == 0 && GetParent()) GetParent()->SetPlaceholder(0, false);
}

VRef<VTreeNode> VTreeNodeSegment::Duplicate(bool with_contents) {
  SetCopyContents(with_contents ? 1 : 0);
  VRef<VTreeNode> copy(new VTreeNodeSegment(*this));
  SetCopyContents(1);
  return copy;
}

VRef<VDataBarElement> VTreeNodeSegment::CreateInstance() const {
  return VRef<VDataBarElement>(new VTreeNodeSegment(*this));
}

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
