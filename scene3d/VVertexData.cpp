/*
 * Gathers mesh groups while a file is read: StartFace finds or makes a group and opens an empty
 * face, which AddIndexToLastFace then fills with indices that AddVertex returned.
 */
#include "scene3d/VVertexData.h"

int32_t VObjectData::AddVertex(const C3Vector& position) {
  vertices_.push_back(position);
  return static_cast<int32_t>(vertices_.size()) - 1;
}

void VObjectData::AddIndexToLastFace(int32_t index) {
  if (faces_.empty()) faces_.emplace_back();
  faces_.back().indices.push_back(index);
}

VVertexData::~VVertexData() = default;

VObjectData* VVertexData::GetGroup(const std::string& name) {
  const auto found = by_name_.find(name);
  if (found != by_name_.end()) return groups_[found->second].second.get();
  groups_.emplace_back(name, std::make_unique<VObjectData>(this));
  // The map holds positions, which stay right when groups_ grows; the groups are on the heap, so
  // pointers handed out stay valid too.
  by_name_.emplace(name, groups_.size() - 1);
  return groups_.back().second.get();
}

VObjectData* VVertexData::StartFace(const std::string& name) {
  VObjectData* group = GetGroup(name);
  group->AddFace();
  return group;
}

VObjectData* VVertexData::GetNextGroup(std::string& name) {
  if (position_ >= groups_.size()) {
    name.clear();
    return nullptr;
  }
  const auto& entry = groups_[position_++];
  name = entry.first;
  return entry.second.get();
}
