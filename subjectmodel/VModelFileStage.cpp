#include "subjectmodel/VModelFileStage.h"

#include <algorithm>
#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace et = element_type;

namespace {

constexpr uint32_t kModelFolderTypes[] = {et::kSubjectParameters, et::kSkeleton, et::kMuscleSet};

int32_t IndexOfChild(const VTreeNode& parent, const VTreeNode* child) {
  for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
    if (parent.GetChild(i) == child) return i;
  }
  return parent.GetChildCount();
}

std::string WriteRecord(VTreeNode& folder) {
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
  stream.WriteString(folder.GetClassName());
  folder.Write(stream);
  stream.Flush();
  return out.str();
}

VRef<VTreeNode> ReadRecord(const std::string& record) {
  std::istringstream in(record);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  std::string class_name;
  stream.ReadString(class_name);
  VRef<VTreeNode> folder =
      DynamicRefCast<VTreeNode>(VDataClassRegistry::Instance().CreateByClassName(class_name));
  if (folder) folder->Read(stream);
  return folder;
}

// Puts the child at the index of the parent's children. The children keep their keys: a path
// that named a folder before names it again.
void InsertChild(VTreeNode& parent, VTreeNode& child, int32_t index) {
  std::vector<VRef<VTreeNode>> after;
  while (parent.GetChildCount() > index) {
    after.push_back(parent.RemoveChild(parent.GetChild(index)));
  }
  parent.AddChild(&child, false);
  for (const VRef<VTreeNode>& node : after) parent.AddChild(node.get(), false);
}

// The model folders in the subtree, of every kind kept.
std::vector<VTreeNode*> ModelFolders(VTreeNode& subject) {
  std::vector<VTreeNode*> all;
  for (uint32_t type : kModelFolderTypes) {
    std::vector<VTreeNode*> found;
    subject.CollectNodesOfType(type, found);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

}  // namespace

VModelFileStage::VModelFileStage(VTreeNode& subject) : subject_(&subject) {
  for (uint32_t type : kModelFolderTypes) {
    SFolder kept;
    kept.type = type;
    VTreeNode* folder = subject.FindNodeOfType(type);
    if (folder && folder->GetParent()) {
      kept.existed = true;
      kept.parent = VRef<VTreeNode>(folder->GetParent());
      kept.index = IndexOfChild(*kept.parent, folder);
      kept.record = WriteRecord(*folder);
    }
    folders_.push_back(std::move(kept));
  }
}

VModelFileStage::~VModelFileStage() {
  if (aside_) PutBack();
}

bool VModelFileStage::SetAside() {
  if (aside_) return true;
  // A folder that lies inside another kept one goes aside with it.
  auto inside_another = [&](const SFolder& kept) {
    VTreeNode* folder = kept.existed ? kept.parent->GetChild(kept.index) : nullptr;
    for (const SFolder& other : folders_) {
      if (&other == &kept || !other.existed) continue;
      VTreeNode* outer = other.parent->GetChild(other.index);
      if (outer && outer->IsAncestorOf(folder)) return true;
    }
    return false;
  };
  std::vector<bool> nested;
  for (const SFolder& kept : folders_) nested.push_back(inside_another(kept));

  std::vector<VRef<VTreeNode>> copies;
  try {
    for (size_t i = 0; i < folders_.size(); ++i) {
      const bool needed = folders_[i].existed && !nested[i];
      copies.push_back(needed ? ReadRecord(folders_[i].record) : VRef<VTreeNode>());
      if (needed && !copies.back()) return false;
    }
  } catch (...) {
    // A stream error, a message text or an unknown version: no copy can be made.
    return false;
  }
  before_ = ModelFolders(*subject_);
  for (size_t i = 0; i < folders_.size(); ++i) {
    SFolder& kept = folders_[i];
    if (!copies[i]) continue;
    kept.own = kept.parent->RemoveChild(kept.parent->GetChild(kept.index));
    InsertChild(*kept.parent, *copies[i], kept.index);
  }
  for (const VRef<VTreeNode>& copy : copies) {
    if (copy) copy->ResolveReferences();
  }
  aside_ = true;
  return true;
}

void VModelFileStage::PutBack() {
  if (!aside_) return;
  aside_ = false;
  // What stands in the subject now and was not there before: the copies, and folders made.
  std::vector<VRef<VTreeNode>> gone;
  for (VTreeNode* folder : ModelFolders(*subject_)) {
    if (std::find(before_.begin(), before_.end(), folder) != before_.end()) continue;
    if (VRef<VTreeNode> taken = subject_->RemoveChild(folder)) gone.push_back(std::move(taken));
  }
  for (SFolder& kept : folders_) {
    if (!kept.own) continue;
    InsertChild(*kept.parent, *kept.own, std::min(kept.index, kept.parent->GetChildCount()));
    kept.own = VRef<VTreeNode>();
  }
  before_.clear();
}

bool VModelFileStage::Restore() {
  // Read every kept folder first: a record that cannot be read back leaves the tree alone.
  std::vector<VRef<VTreeNode>> restored;
  try {
    for (const SFolder& kept : folders_) {
      restored.push_back(kept.existed ? ReadRecord(kept.record) : VRef<VTreeNode>());
      if (kept.existed && !restored.back()) return false;
    }
  } catch (...) {
    // A stream error, a message text or an unknown version: the kept record is not readable.
    return false;
  }
  for (size_t i = 0; i < folders_.size(); ++i) {
    const SFolder& kept = folders_[i];
    if (VTreeNode* left = subject_->FindNodeOfType(kept.type); left && left->GetParent()) {
      VRef<VTreeNode> gone = left->GetParent()->RemoveChild(left);
    }
    if (kept.existed) InsertChild(*kept.parent, *restored[i], kept.index);
  }
  for (const VRef<VTreeNode>& folder : restored) {
    if (folder) folder->ResolveReferences();
  }
  return true;
}
