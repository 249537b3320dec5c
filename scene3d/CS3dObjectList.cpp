/*
 * Holds the plain pointers of the primitives hit beside a reference to the pick array; Clear drops
 * only the pointers, so an array already set stays.
 */
#include "scene3d/CS3dObjectList.h"

#include "platform/rm3d/Viewport.h"

CS3dObjectList::CS3dObjectList() = default;
CS3dObjectList::~CS3dObjectList() = default;

void CS3dObjectList::Clear() {
  // Nothing is released here: a fresh list holds nothing to release.
  entries_.clear();
}

void CS3dObjectList::FreeAll() {
  picks_.reset();
  entries_.clear();
}

bool CS3dObjectList::Append(CS3dPrimitive* primitive) {
  entries_.push_back(primitive);
  return true;
}

CS3dPrimitive* CS3dObjectList::GetAt(int32_t index) const {
  // In an empty list index 0 already fails the test.
  if (index < 0 || index >= GetCount()) return nullptr;
  return entries_[static_cast<size_t>(index)];
}

void CS3dObjectList::SetPickArray(plat::rm3d::Ref<plat::rm3d::PickedArray> picks) {
  picks_ = std::move(picks);
}
