#include "drawing/VVisualGraphCache.h"

#include "drawing/VVisualRootNode.h"

VVisualGraphCache::~VVisualGraphCache() {
  if (VVisualRootNode::GetDraggedGraph() == this) VVisualRootNode::SetDraggedGraph(nullptr);
}
