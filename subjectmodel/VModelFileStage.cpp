#include "subjectmodel/VModelFileStage.h"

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

// Puts the child at the index of the parent's children.
void InsertChild(VTreeNode& parent, VTreeNode& child, int32_t index) {
  std::vector<VRef<VTreeNode>> after;
  while (parent.GetChildCount() > index) {
    after.push_back(parent.RemoveChild(parent.GetChild(index)));
  }
  parent.AddChild(&child, true);
  for (const VRef<VTreeNode>& node : after) parent.AddChild(node.get(), true);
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
