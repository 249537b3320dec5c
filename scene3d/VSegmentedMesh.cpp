/*
 * Keeps the meshes in a vector in order of arrival and ignores a null one.
 */
#include "scene3d/VSegmentedMesh.h"

VSegmentedMesh::~VSegmentedMesh() = default;

void VSegmentedMesh::Add(std::unique_ptr<VMesh> mesh) {
  if (mesh) meshes_.push_back(std::move(mesh));
}

std::unique_ptr<VMesh> VSegmentedMesh::TakeFirstMesh() {
  if (meshes_.empty()) return nullptr;
  std::unique_ptr<VMesh> first = std::move(meshes_.front());
  // The front slot is already null here; erasing it moves the rest up in order.
  meshes_.erase(meshes_.begin());
  return first;
}

VMesh* VSegmentedMesh::GetAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? meshes_[static_cast<size_t>(index)].get() : nullptr;
}
