#pragma once
// The geometry under a mesh as the mesh reads and moves it: the scene library's vertex shape
// (one normal per vertex, axes in the program's convention). The 3-D scene subsystem provides
// the real shape; the data model only reads and sets vertices and normals through it.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "foundation/C3Vector.h"

class VMeshShape {
 public:
  virtual ~VMeshShape() = default;

  virtual int32_t GetVertexCount() const = 0;
  virtual int32_t GetNormalCount() const = 0;
  // Fills both arrays (of the given lengths); false when the shape cannot give them.
  virtual bool GetVerticesAndNormals(int32_t vertex_count, C3Vector* vertices, int32_t normal_count,
                                     C3Vector* normals) const = 0;
  // Set one vertex or normal; a failed call leaves the item as it was.
  virtual void SetVertex(int32_t index, const C3Vector& point) = 0;
  virtual void SetNormal(int32_t index, const C3Vector& normal) = 0;
  // A copy of the geometry, for a copied mesh.
  virtual std::unique_ptr<VMeshShape> Clone() const = 0;
};
