#pragma once
// The meshes of one OBJ file, one per group, in the order they were built. The meshes still held
// die with it; TakeFirstMesh hands them out one by one to their data objects.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/VMesh.h"

class VSegmentedMesh {
 public:
  VSegmentedMesh() = default;
  VSegmentedMesh(const VSegmentedMesh&) = delete;
  VSegmentedMesh& operator=(const VSegmentedMesh&) = delete;
  ~VSegmentedMesh();

  void Add(std::unique_ptr<VMesh> mesh);
  // The first mesh, now the caller's; null when none is left.
  std::unique_ptr<VMesh> TakeFirstMesh();
  int32_t GetCount() const { return static_cast<int32_t>(meshes_.size()); }
  VMesh* GetAt(int32_t index) const;

 private:
  std::vector<std::unique_ptr<VMesh>> meshes_;
};
