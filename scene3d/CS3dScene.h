#pragma once
// The tree of one 3-D document: a root primitive under which every node of the document hangs.
// The nodes under the root are owned by the scene; Destroy deletes them and the root.
//
// User-interface thread only.

#include <cstdint>

class CS3dNode;
class CS3dObjectList;
class CS3dPrimitive;

class CS3dScene {
 public:
  CS3dScene();
  ~CS3dScene();
  CS3dScene(const CS3dScene&) = delete;
  CS3dScene& operator=(const CS3dScene&) = delete;

  // Deletes every node and the root.
  void Destroy();
  CS3dPrimitive* GetRoot() const { return root_; }
  // Appends under the root and makes the node's subtree part of this scene.
  bool AddNode(CS3dNode* node);
  // Appends under the root only (cameras: they stay outside the scene's picking).
  bool AttachNode(CS3dNode* node);
  bool RemoveNode(CS3dNode* node);
  bool DeleteNode(CS3dNode* node);
  int32_t GetNodeCount() const;
  int32_t DeleteAllNodes();
  // Turns the pick array a camera filled into the pickable primitives hit; the list's count.
  int32_t CollectPicks(CS3dObjectList& list);

 private:
  void SetAttributes();

  CS3dPrimitive* root_ = nullptr;  // owned
};
