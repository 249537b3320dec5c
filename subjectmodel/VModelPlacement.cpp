#include "subjectmodel/VModelPlacement.h"

#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"

namespace model_placement {

namespace {

// The first folder of the type in the subtree, or a new one added to the folder; `made` keeps
// the first one made.
VTreeNode* FindOrAdd(VTreeNode& folder, uint32_t type, VTreeNode*& made) {
  if (VTreeNode* found = folder.FindNodeOfType(type)) return found;
  VRef<VTreeNode> added = MakeRef<VTreeNode>(type);
  folder.AddChild(added.get(), true);
  if (!made) made = added.get();
  return added.get();
}

void Announce(VTreeNode& node, VTreeNode* made) {
  if (!made) return;
  if (VDataSource* source = node.GetDataSource()) source->UpdateDataBar(made, false);
}

}  // namespace

VTreeNode* PlaceInFolders(VTreeNode* node, uint32_t outer_type, uint32_t inner_type) {
  if (!node) return nullptr;
  VTreeNode* made = nullptr;
  VTreeNode* outer = FindOrAdd(*node, outer_type, made);
  VTreeNode* inner = FindOrAdd(*outer, inner_type, made);
  Announce(*node, made);
  return inner;
}

VTreeNode* PlaceInFolder(VTreeNode* node, uint32_t type) {
  if (!node) return nullptr;
  VTreeNode* made = nullptr;
  VTreeNode* folder = FindOrAdd(*node, type, made);
  Announce(*node, made);
  return folder;
}

}  // namespace model_placement
