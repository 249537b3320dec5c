/*
 * Owns a tree of folders and data through its root and finds, adds, saves and loads what is in it.
 * Lookups and records are passed down to the root, and changes made through AddChildNode and
 * AddData are followed by a refresh of the data bar. The base versions of the overridable lookups
 * and swaps do nothing or return null, so a source works without them.
 */
#include "datamodel/VDataSource.h"

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"

VDataSource::VDataSource() : root_(MakeRef<VTreeNode>()) { root_->SetDataSource(this); }

VDataSource::~VDataSource() {
  // The root may outlive this object if someone else holds a reference to it, so its pointer back
  // to the source is cleared before the own reference is dropped.
  selected_trial_.reset();
  root_->SetDataSource(nullptr);
  root_.reset();
}

VTreeNode* VDataSource::FindTreeNode(const std::string& name) {
  return root_->FindNode(name, true);
}

VDataBarElement* VDataSource::FindElsewhere(const std::string&) { return nullptr; }

std::string VDataSource::MakeRelativePath(const std::string& path) { return path; }

void VDataSource::ConfirmReplaceVisualised(const std::vector<VDataBarElement*>&) {}

VTreeNode* VDataSource::ConfirmReplacePosition(const std::vector<VDataBarElement*>&) {
  return nullptr;
}

void VDataSource::SetRootName(const std::string& name) {
  root_->SetName(name);
  root_->SetKey(std::string(1, kPrefix));
}

VDataBarElement* VDataSource::FindData(const std::string& path) {
  if (path.empty()) return nullptr;
  const bool prefixed = path.front() == kPrefix;
  // The match works on a copy, so FindElsewhere still gets the whole path. A path with the prefix
  // belongs to this tree alone and is not asked for elsewhere.
  std::string rest = path;
  if (VDataBarElement* found = root_->MatchesPath(rest, prefixed)) return found;
  if (prefixed) return nullptr;
  return FindElsewhere(path);
}

VTreeNode* VDataSource::FindHolderOfData(const VData* data) {
  return root_->FindHolderOfData(data);
}

void VDataSource::AddChildNode(VTreeNode* folder) {
  root_->AddChild(folder, true);
  UpdateDataBar(folder, false);
}

bool VDataSource::AddData(uint32_t element_type, VData* data) {
  VTreeNode* folder = root_->FindNodeOfType(element_type);
  // Tested before a folder is made, so a refused object leaves the tree as it was.
  if (folder && folder->FindData(data->GetDisplayName(), false, true)) return false;
  if (!folder) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(element_type);
    root_->AddChild(made.get(), true);
    // The plain pointer stays valid after the local reference ends, because the root now holds the
    // folder.
    folder = made.get();
  }
  folder->AddData(data);
  UpdateDataBar(folder, false);
  return true;
}

void VDataSource::SetSelectedTrial(VTreeNode* trial) { selected_trial_ = VRef<VTreeNode>(trial); }

bool VDataSource::HasChildren() const { return root_->GetChildCount() > 0; }

std::string VDataSource::GetMarkedTrialPath(int32_t index) const {
  // An index outside the list gives an empty path, which FindData answers with null.
  if (index < 0 || index >= GetMarkedTrialCount()) return {};
  return marked_trials_[static_cast<size_t>(index)];
}

void VDataSource::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  root_->ResolveReferences();
  root_->Write(stream);
}

void VDataSource::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > 3) stream.FailUnknownVersion(version);
  // The value has no use, but it must be read to bring the stream to the root's record.
  if (version == 2) {
    bool ignored = false;
    stream.ReadBool(ignored);
  }
  root_->Read(stream);
  root_->CheckFileTimes();
  // Done last, when the whole tree is in place, since a path may lead to an element read later
  // than the one that refers to it.
  root_->ResolveReferences();
}

void VDataSource::UpdateDataBar(VTreeNode* folder, bool with_texts) {
  VDataModelServices::Get().UpdateDataBarSource(*this, folder, with_texts);
}

bool VDataSource::RefreshDataBarList() { return VDataModelServices::Get().FillDataBarLinkList(); }

void VDataSource::SelectDataBarListItem(VHyperlink* link) {
  VDataModelServices::Get().SelectDataBarLink(link);
}

bool VDataSource::IsDataBarListShown() const {
  return VDataModelServices::Get().IsDataBarLinksTabActive();
}

VDataBarElement* VDataSource::GetDataBarSelection() const {
  return VDataModelServices::Get().GetDataBarSelectedNode();
}
