/*
 * Keeps a mesh's vertex shape and its bounding box in step. Vertex changes made through SetVertex
 * reach both, and TransformVertices uses it to rebuild the box while it moves the shape.
 */
#include "datamodel/VMesh.h"

#include <cmath>
#include <vector>

#include "datamodel/VMeshShape.h"
#include "datamodel/VVector.h"
#include "foundation/C3Matrix.h"
#include "units/VUnitManager.h"

VMesh::VMesh(std::string name, std::unique_ptr<VMeshShape> shape)
    : name_(std::move(name)), shape_(std::move(shape)) {}

VMesh::VMesh(const VMesh& other)
    : name_(other.name_),
      shape_(other.shape_ ? other.shape_->Clone() : nullptr),
      box_(other.box_) {}

VMesh::~VMesh() = default;

void VMesh::SetVertex(int32_t index, const C3Vector& point) {
  // The box only grows: a vertex moved inwards does not shrink it.
  box_.Extend(VVector(point, VUnitManager::GetDefaultUnit()));
  if (shape_) shape_->SetVertex(index, point);
}

void VMesh::TransformVertices(const C3Matrix& transform) {
  // Emptied first because SetVertex can only extend it; otherwise the old position would stay
  // enclosed.
  box_ = VBoundingBox();
  if (!shape_) return;
  const int32_t vertex_count = shape_->GetVertexCount();
  const int32_t normal_count = shape_->GetNormalCount();
  if (vertex_count < 0 || normal_count < 0) return;
  std::vector<C3Vector> vertices(static_cast<size_t>(vertex_count));
  std::vector<C3Vector> normals(static_cast<size_t>(normal_count));
  if (!shape_->GetVerticesAndNormals(vertex_count, vertices.data(), normal_count, normals.data()))
    return;

  for (int32_t i = 0; i < vertex_count; ++i) {
    C3Vector point = vertices[static_cast<size_t>(i)];
    transform.Transform(point);
    SetVertex(i, point);
  }

  // Normals turn with the rotation only; a scaled row would stretch them.
  C3Matrix rotation = transform;
  // Row (0, 0, 2) has length 2 and becomes (0, 0, 1). A zero row is left as it is, which avoids
  // dividing by zero.
  for (int row = 0; row < 3; ++row) {
    C3Vector& r = rotation[row];
    const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (length > 0.0) r = C3Vector(r.x / length, r.y / length, r.z / length);
  }
  // A normal is a direction, so shifting the mesh must not change it.
  rotation.Translation() = C3Vector();
  for (int32_t i = 0; i < normal_count; ++i) {
    C3Vector normal = normals[static_cast<size_t>(i)];
    rotation.Transform(normal);
    shape_->SetNormal(i, normal);
  }
}
