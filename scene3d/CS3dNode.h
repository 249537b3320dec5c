#pragma once
// A node of the scene tree: a frame with a parent, an owned first child and a chain of next
// siblings (owned by their parent), each child knowing its dense index among its siblings.
// Deleting a node deletes its subtree; a node with a parent first leaves it, so the parent's
// chain and indexes stay right.
//
// Setters take a depth last: -1 acts on this node only, 0 on the node and its whole subtree, a
// positive depth also on the node's following siblings and their subtrees. A class that acts on
// its own object does so first and then calls the node's version, which passes the value on.
//
// Draw modes: 0 wireframe, 1 points, 2 flat lit, 3 flat unlit, 4 Gouraud, 5 Phong, 6 the next
// mode after the stored one (5 wraps to 0); any other value is 4.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dFrame.h"

class CS3dMaterial;
class CS3dPrimitive;
class CS3dScene;

class CS3dNode : public CS3dFrame {
 public:
  CS3dNode();
  // Copies the frame part only: the copy is detached and has no children.
  CS3dNode(const CS3dNode& source);
  ~CS3dNode() override;

  void InitTypeName() override;

  virtual void SetDrawMode(int32_t mode, int32_t depth);
  virtual void Scale(double sx, double sy, double sz, int32_t depth);
  virtual void SetColour(uint32_t colour, int32_t depth);
  virtual void SetScene(CS3dScene* scene, int32_t depth);
  virtual void SetVisible(bool visible, int32_t depth);
  virtual void SetMaterial(CS3dMaterial* material, int32_t depth);
  virtual void SetPickable(bool pickable, int32_t depth);
  // The pickable primitive whose platform frame is the one given, searched in this node's
  // subtree and its following siblings' (first child, then next sibling); null when none.
  virtual CS3dPrimitive* FindPrimitive(const plat::rm3d::Frame* frame);

  // The tree. The child is owned from here on; the index is its position among the siblings.
  int32_t AppendChild(CS3dNode* child);
  // A position beyond the last child appends. A child that hangs elsewhere is moved here; this
  // node or one of its ancestors is refused (-1).
  int32_t InsertChild(CS3dNode* child, int32_t position);
  // Unlinks the child with the index and gives it back to the caller; null when none has it.
  CS3dNode* RemoveChildAt(int32_t index);
  bool DeleteChildAt(int32_t index);
  int32_t DeleteAllChildren();
  // Unlinks a node lying below this one from its parent; null for this node, an ancestor of it
  // or a node not found.
  CS3dNode* DetachDescendant(CS3dNode* node);
  bool DeleteDescendant(CS3dNode* node);
  bool Detach();
  // The node is this node, lies below it, or below one of its following siblings.
  bool Contains(const CS3dNode* node) const;
  // The node is this node or one of its ancestors.
  bool IsInSubtreeOf(const CS3dNode* node) const;
  int32_t GetChildCount() const;

  CS3dScene* GetScene() const { return scene_; }
  CS3dNode* GetParent() const { return parent_; }
  CS3dNode* GetFirstChild() const { return first_child_; }
  CS3dNode* GetNextSibling() const { return next_sibling_; }
  int32_t GetSiblingIndex() const { return sibling_index_; }

  // The mode a request resolves to from the stored mode, and its platform render quality.
  static int32_t ResolveDrawMode(int32_t requested, int32_t stored);
  static uint32_t RenderQuality(int32_t mode);

 protected:
  // This node itself when it answers a pick of the frame (a pickable primitive's own frame).
  virtual CS3dPrimitive* MatchFrame(const plat::rm3d::Frame*) { return nullptr; }
  // Passes a setter on by the depth rule: to the first child with depth + 1, and to the next
  // sibling with the same depth when it is above 0.
  template <typename Call>
  void PassOn(int32_t depth, Call call) {
    if (depth == -1) return;
    if (first_child_) call(first_child_, depth + 1);
    if (next_sibling_ && depth > 0) call(next_sibling_, depth);
  }

 private:
  CS3dScene* scene_ = nullptr;
  CS3dNode* parent_ = nullptr;
  CS3dNode* first_child_ = nullptr;   // owned
  CS3dNode* next_sibling_ = nullptr;  // owned by the parent
  int32_t sibling_index_ = 0;
};
