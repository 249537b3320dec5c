/*
 * Maintains the scene tree as singly linked child lists with parent pointers and stored sibling
 * positions, and keeps the platform frames' hierarchy in step. Insertions and removals go through
 * InsertChild and RemoveChildAt, which relink, renumber, set the scene and then update the frames.
 * A parent deletes the children it still has when it is destroyed, while a detached node belongs
 * to the caller. Settings such as colour or visibility travel down through PassOn, which calls the
 * same virtual method on the nodes it reaches.
 */
#include "scene3d/CS3dNode.h"

CS3dNode::CS3dNode() { InitTypeName(); }

CS3dNode::CS3dNode(const CS3dNode& source) : CS3dFrame(source) { InitTypeName(); }

CS3dNode::~CS3dNode() {
  // Leaves the parent's list first, so the parent keeps no pointer to a destroyed node.
  if (parent_) parent_->DetachDescendant(this);
  DeleteAllChildren();
}

void CS3dNode::InitTypeName() { SetTypeName("CS3dNode"); }

int32_t CS3dNode::ResolveDrawMode(int32_t requested, int32_t stored) {
  // Request 6 steps to the next mode: stored 2 gives 3, while 5 or a negative value wraps to 0.
  // Other requests outside 0 to 5 fall back to 4.
  if (requested == 6) return stored >= 5 || stored < 0 ? 0 : stored + 1;
  if (requested < 0 || requested > 6) return 4;
  return requested;
}

uint32_t CS3dNode::RenderQuality(int32_t mode) {
  switch (mode) {
    case 0:
      return 64;
    case 1:
      return 0;
    case 2:
      return 136;
    case 3:
      return 128;
    case 5:
      return 138;
    // Mode 4, the fallback of ResolveDrawMode, is served here along with unknown modes.
    default:
      return 137;
  }
}

void CS3dNode::SetDrawMode(int32_t mode, int32_t depth) {
  // A plain node has no mode of its own to set; the virtual call lets overriding nodes further
  // down apply it.
  PassOn(depth, [mode](CS3dNode* n, int32_t d) { n->SetDrawMode(mode, d); });
}

void CS3dNode::Scale(double sx, double sy, double sz, int32_t depth) {
  PassOn(depth, [=](CS3dNode* n, int32_t d) { n->Scale(sx, sy, sz, d); });
}

void CS3dNode::SetColour(uint32_t colour, int32_t depth) {
  PassOn(depth, [colour](CS3dNode* n, int32_t d) { n->SetColour(colour, d); });
}

void CS3dNode::SetScene(CS3dScene* scene, int32_t depth) {
  scene_ = scene;
  PassOn(depth, [scene](CS3dNode* n, int32_t d) { n->SetScene(scene, d); });
}

void CS3dNode::SetVisible(bool visible, int32_t depth) {
  PassOn(depth, [visible](CS3dNode* n, int32_t d) { n->SetVisible(visible, d); });
}

void CS3dNode::SetMaterial(CS3dMaterial* material, int32_t depth) {
  PassOn(depth, [material](CS3dNode* n, int32_t d) { n->SetMaterial(material, d); });
}

void CS3dNode::SetPickable(bool pickable, int32_t depth) {
  PassOn(depth, [pickable](CS3dNode* n, int32_t d) { n->SetPickable(pickable, d); });
}

CS3dPrimitive* CS3dNode::FindPrimitive(const plat::rm3d::Frame* frame) {
  // The following siblings are walked in a loop, children by recursion: a long chain of
  // siblings costs no stack.
  for (CS3dNode* n = this; n; n = n->next_sibling_) {
    if (n != this) {
      // A sibling is tested before the nodes below it, and the first match ends the search.
      if (CS3dPrimitive* found = n->MatchFrame(frame)) return found;
    }
    if (n->first_child_) {
      if (CS3dPrimitive* found = n->first_child_->FindPrimitive(frame)) return found;
    }
  }
  return nullptr;
}

int32_t CS3dNode::AppendChild(CS3dNode* child) { return InsertChild(child, GetChildCount()); }

int32_t CS3dNode::InsertChild(CS3dNode* child, int32_t position) {
  // A node hangs in one place only, and never below itself.
  if (!child || IsInSubtreeOf(child)) return -1;
  // Moving within the same parent also removes first, so position then counts the remaining
  // children.
  if (child->parent_) child->parent_->RemoveChildAt(child->sibling_index_);
  int32_t i = 0;
  CS3dNode* previous = nullptr;
  // Positions of 0 or less insert at the front and ones past the end append. Re-appending one of
  // three children asks for position 3, but the walk stops at 2, the true end.
  for (CS3dNode* n = first_child_; n && i < position; n = n->next_sibling_, ++i) previous = n;
  if (!previous) {
    child->next_sibling_ = first_child_;
    first_child_ = child;
  } else {
    child->next_sibling_ = previous->next_sibling_;
    previous->next_sibling_ = child;
  }
  // Later siblings move up one: inserting at 1 among 0, 1, 2 turns the old 1 and 2 into 2 and 3.
  for (CS3dNode* n = child->next_sibling_; n; n = n->next_sibling_) ++n->sibling_index_;
  child->sibling_index_ = i;
  child->SetScene(GetScene(), 0);
  child->parent_ = this;
  AddChild(child);
  return i;
}

CS3dNode* CS3dNode::RemoveChildAt(int32_t index) {
  CS3dNode* previous = nullptr;
  CS3dNode* child = first_child_;
  while (child && child->sibling_index_ != index) {
    previous = child;
    child = child->next_sibling_;
  }
  if (!child) return nullptr;
  (previous ? previous->next_sibling_ : first_child_) = child->next_sibling_;
  // Closes the gap in the numbering, and must run before the child's next_sibling_ is cleared.
  for (CS3dNode* n = child->next_sibling_; n; n = n->next_sibling_) --n->sibling_index_;
  child->parent_ = nullptr;
  child->SetScene(nullptr, 0);
  child->next_sibling_ = nullptr;
  DeleteChild(child);
  // Ownership passes to the caller; an index that no child has gave null above.
  return child;
}

bool CS3dNode::DeleteChildAt(int32_t index) {
  CS3dNode* child = RemoveChildAt(index);
  delete child;
  return child != nullptr;
}

int32_t CS3dNode::DeleteAllChildren() {
  int32_t deleted = 0;
  // Removal renumbers the rest, so the next child is again at 0. Being detached already, the child
  // has no parent to leave in its destructor.
  while (CS3dNode* child = RemoveChildAt(0)) {
    delete child;
    ++deleted;
  }
  return deleted;
}

CS3dNode* CS3dNode::DetachDescendant(CS3dNode* node) {
  if (!node || node == this || IsInSubtreeOf(node)) return nullptr;
  // Below this node: the node's ancestors lead up to this one.
  bool below = false;
  for (const CS3dNode* n = node->parent_; n; n = n->parent_) {
    if (n == this) {
      below = true;
      break;
    }
  }
  if (!below) return nullptr;
  // The node may lie at any depth, so it is removed from its own parent, which the walk above has
  // shown to exist.
  return node->parent_->RemoveChildAt(node->sibling_index_);
}

bool CS3dNode::DeleteDescendant(CS3dNode* node) {
  CS3dNode* detached = DetachDescendant(node);
  delete detached;
  return detached != nullptr;
}

bool CS3dNode::Detach() {
  if (parent_) parent_->DetachDescendant(this);
  // A node without a parent counts as detached already.
  return true;
}

// True for this node, its following siblings and whatever lies below them. Among siblings A, B, C,
// B contains C and C's children but not A.
bool CS3dNode::Contains(const CS3dNode* node) const {
  if (!node) return false;
  for (const CS3dNode* n = node; n; n = n->parent_) {
    if (n == this) return true;
    // Below one of this node's following siblings.
    for (const CS3dNode* s = next_sibling_; s; s = s->next_sibling_) {
      if (s == n) return true;
    }
  }
  return false;
}

// A node counts as part of its own subtree, which is what makes InsertChild refuse a node as its
// own child.
bool CS3dNode::IsInSubtreeOf(const CS3dNode* node) const {
  for (const CS3dNode* n = this; n; n = n->parent_) {
    if (n == node) return true;
  }
  return false;
}

int32_t CS3dNode::GetChildCount() const {
  int32_t count = 0;
  // Counted by walking the list, so the cost grows with the number of children.
  for (const CS3dNode* n = first_child_; n; n = n->next_sibling_) ++count;
  return count;
}
