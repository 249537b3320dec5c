#pragma once
// The shape of an imported mesh: a polygonal shape of the scene that the data model's mesh reads
// and moves through its geometry interface. A copy carries the vertices, normals and faces.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "datamodel/VMeshShape.h"
#include "scene3d/CS3dPolygonalShape.h"

class CS3dMeshShape : public CS3dPolygonalShape, public VMeshShape {
 public:
  CS3dMeshShape(int32_t vertex_count, int32_t face_count);
  CS3dMeshShape(const CS3dMeshShape& source);
  ~CS3dMeshShape() override;

  void InitTypeName() override;

  int32_t GetVertexCount() const override { return CS3dVertexShape::GetVertexCount(); }
  int32_t GetNormalCount() const override { return CS3dVertexShape::GetNormalCount(); }
  bool GetVerticesAndNormals(int32_t vertex_count, C3Vector* vertices, int32_t normal_count,
                             C3Vector* normals) const override;
  void SetVertex(int32_t index, const C3Vector& point) override;
  void SetNormal(int32_t index, const C3Vector& normal) override;
  std::unique_ptr<VMeshShape> Clone() const override;
};
