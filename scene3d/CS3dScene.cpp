/*
 * Hangs the nodes of a document under one root primitive and hands most calls on to it. When the
 * root could not be made, nodes are refused and the counts are 0. A pick runs from the list's pick
 * array through the root's FindPrimitive back into the list.
 */
#include "scene3d/CS3dScene.h"

#include <new>

#include "platform/rm3d/Viewport.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPrimitive.h"
#include "scene3d/S3dReport.h"

CS3dScene::CS3dScene() { SetAttributes(); }

CS3dScene::~CS3dScene() { Destroy(); }

void CS3dScene::SetAttributes() {
  root_ = new (std::nothrow) CS3dPrimitive();
  if (!root_) S3dReportOutOfMemory("CS3dScene::SetAttributes()");
}

void CS3dScene::Destroy() {
  if (!root_) return;
  root_->DeleteAllChildren();
  delete root_;
  // A second Destroy finds no root and does nothing.
  root_ = nullptr;
}

bool CS3dScene::AddNode(CS3dNode* node) {
  if (!root_ || !node) return false;
  root_->AppendChild(node);
  // Depth 0 reaches the node's whole subtree but none of its siblings.
  node->SetScene(this, 0);
  return true;
}

bool CS3dScene::AttachNode(CS3dNode* node) {
  if (!root_ || !node) return false;
  root_->AppendChild(node);
  return true;
}

bool CS3dScene::RemoveNode(CS3dNode* node) {
  return root_ && node && root_->DetachDescendant(node) == node;
}

bool CS3dScene::DeleteNode(CS3dNode* node) {
  if (root_) root_->DeleteDescendant(node);
  return true;
}

int32_t CS3dScene::GetNodeCount() const { return root_ ? root_->GetChildCount() : 0; }

int32_t CS3dScene::DeleteAllNodes() { return root_ ? root_->DeleteAllChildren() : 0; }

int32_t CS3dScene::CollectPicks(CS3dObjectList& list) {
  plat::rm3d::PickedArray* picks = list.GetPickArray();
  if (!picks || picks->size() < 1 || !root_) return list.GetCount();
  for (int32_t i = 0; i < picks->size(); ++i) {
    plat::rm3d::Pick pick;
    if (!picks->get_pick(i, pick)) return 0;
    if (pick.frames.empty()) continue;
    // Only the last frame of a pick is looked up; one that belongs to no pickable primitive adds
    // nothing.
    if (CS3dPrimitive* found = root_->FindPrimitive(pick.frames.back().get())) list.Append(found);
  }
  return list.GetCount();
}
