/*
 * Copies a shape's vertices and faces into plain vectors, so that tests can compare whole meshes
 * and keep the values after the shape changes.
 */
#pragma once
// What the scene tests read back from a shape: its vertices and its faces.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/CS3dVertexShape.h"

namespace shapecheck {

inline C3Vector V(double x, double y, double z) { return C3Vector(x, y, z); }

inline std::vector<C3Vector> Vertices(const CS3dVertexShape& shape) {
  std::vector<C3Vector> points(static_cast<size_t>(shape.GetVertexCount()));
  // The normals are fetched only because the call fills both arrays; they are dropped.
  std::vector<C3Vector> normals(points.size());
  EXPECT_TRUE(shape.GetVerticesAndNormals(static_cast<int32_t>(points.size()), points.data(),
                                          static_cast<int32_t>(normals.size()), normals.data()));
  return points;
}

inline std::vector<std::vector<int32_t>> Faces(CS3dPolygonalShape& shape) {
  std::vector<std::vector<int32_t>> faces;
  for (int32_t f = 0; f < shape.GetFaceCount(); ++f) {
    int32_t count = 0;
    const int32_t* indices = shape.GetFaceIndices(f, count);
    // The indices are copied at once, so the result does not depend on the shape's own storage.
    // The count comes back through the reference argument, without an end mark.
    faces.emplace_back(indices, indices + count);
  }
  return faces;
}

inline void ExpectNear(const C3Vector& a, const C3Vector& b, double tolerance = 1e-5) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace shapecheck
