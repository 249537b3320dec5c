#pragma once
// Where new model nodes go and what they tell of themselves.

#include <cstdint>

class VTreeNode;

namespace model_placement {

// The first folder of the outer type in the node's subtree (the node itself first), then the
// first folder of the inner type in that one's subtree; each made as a plain folder of its type
// and added as a unique child when missing. The topmost folder made is announced to the data
// bar of the node's data source. Null for a null node.
VTreeNode* PlaceInFolders(VTreeNode* node, uint32_t outer_type, uint32_t inner_type);

// The first folder of the type in the node's subtree, made and announced like above.
VTreeNode* PlaceInFolder(VTreeNode* node, uint32_t type);

}  // namespace model_placement
