/*
 * Joins the scene's polygonal shape to the data model's mesh interface by forwarding the
 * interface's calls to the vertex shape, which holds the geometry.
 */
#include "scene3d/CS3dMeshShape.h"

CS3dMeshShape::CS3dMeshShape(int32_t vertex_count, int32_t face_count)
    : CS3dPolygonalShape(vertex_count, face_count) {
  InitTypeName();
}

CS3dMeshShape::CS3dMeshShape(const CS3dMeshShape& source)
    : CS3dPolygonalShape(source), VMeshShape() {
  InitTypeName();
}

CS3dMeshShape::~CS3dMeshShape() = default;

void CS3dMeshShape::InitTypeName() { SetTypeName("CS3dPolygonalShape"); }

bool CS3dMeshShape::GetVerticesAndNormals(int32_t vertex_count, C3Vector* vertices,
                                          int32_t normal_count, C3Vector* normals) const {
  return CS3dVertexShape::GetVerticesAndNormals(vertex_count, vertices, normal_count, normals);
}

void CS3dMeshShape::SetVertex(int32_t index, const C3Vector& point) {
  // The qualified name is essential: an unqualified call would come back to this override and
  // recurse without end.
  CS3dVertexShape::SetVertex(index, point);
}

void CS3dMeshShape::SetNormal(int32_t index, const C3Vector& normal) {
  CS3dVertexShape::SetNormal(index, normal);
}

std::unique_ptr<VMeshShape> CS3dMeshShape::Clone() const {
  // The caller owns the copy, which shares no ownership with this shape.
  return std::make_unique<CS3dMeshShape>(*this);
}
