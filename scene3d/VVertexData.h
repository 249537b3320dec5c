#pragma once
// What the OBJ parser reads from a file: its groups by name, each with the vertices its faces use
// (in order of first use) and its faces as lists of group-local vertex indices in file order.
// Groups are kept in the order the file first names them.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/C3Vector.h"

class VVertexData;

// One face: the group-local vertex indices in file order.
class VFaceData {
 public:
  std::vector<int32_t> indices;
};

// One group of the file.
class VObjectData {
 public:
  explicit VObjectData(VVertexData* owner) : owner_(owner) {}

  // Appends the position; its group-local index.
  int32_t AddVertex(const C3Vector& position);
  void AddFace() { faces_.emplace_back(); }
  // Appends to the last face (a group always has one once a face statement named it).
  void AddIndexToLastFace(int32_t index);

  const std::vector<VFaceData>& GetFaces() const { return faces_; }
  const std::vector<C3Vector>& GetVertices() const { return vertices_; }
  VVertexData* GetOwner() const { return owner_; }

 private:
  std::vector<VFaceData> faces_;
  std::vector<C3Vector> vertices_;
  VVertexData* owner_;
};

class VVertexData {
 public:
  VVertexData() = default;
  VVertexData(const VVertexData&) = delete;
  VVertexData& operator=(const VVertexData&) = delete;
  ~VVertexData();

  // The group of that name, made empty on first use.
  VObjectData* GetGroup(const std::string& name);
  // The group of that name gets a new empty face; the group.
  VObjectData* StartFace(const std::string& name);

  // Walks the groups: null and an empty name after the last.
  void BeginIteration() { position_ = 0; }
  VObjectData* GetNextGroup(std::string& name);
  int32_t GetGroupCount() const { return static_cast<int32_t>(groups_.size()); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<VObjectData>>> groups_;
  std::unordered_map<std::string, size_t> by_name_;
  size_t position_ = 0;
};
