/*
 * Lets a node answer a pick: FindPrimitive asks the node itself through MatchFrame and leaves
 * children and siblings to CS3dNode, so a node that is not pickable does not hide those below it.
 */
#include "scene3d/CS3dPrimitive.h"

CS3dPrimitive::CS3dPrimitive() { InitTypeName(); }

CS3dPrimitive::CS3dPrimitive(const CS3dPrimitive& source) : CS3dNode(source) {
  InitTypeName();
  // The copy stands in the source's scene without hanging in its tree.
  CS3dNode::SetScene(source.GetScene(), -1);
}

CS3dPrimitive::~CS3dPrimitive() = default;

void CS3dPrimitive::InitTypeName() { SetTypeName("CS3dPrimitive"); }

void CS3dPrimitive::SetPickable(bool pickable, int32_t depth) {
  pickable_ = pickable;
  CS3dNode::SetPickable(pickable, depth);
}

CS3dPrimitive* CS3dPrimitive::MatchFrame(const plat::rm3d::Frame* frame) {
  // Without the null test a primitive that has no frame would match a null frame.
  return pickable_ && frame && frame == GetFrame() ? this : nullptr;
}

CS3dPrimitive* CS3dPrimitive::FindPrimitive(const plat::rm3d::Frame* frame) {
  if (CS3dPrimitive* self = MatchFrame(frame)) return self;
  return CS3dNode::FindPrimitive(frame);
}
