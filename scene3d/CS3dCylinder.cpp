/*
 * Builds the closed tube shared by the cylinder and the truncated cone, which differ only in
 * whether the two end radii are equal. Each constructor first sizes its base class from the side
 * count, then passes itself to the builder, which reads the count back from the vertices. Copies
 * rely on the base's copy and do not build again.
 */
#include "scene3d/CS3dCylinder.h"

#include <cmath>
#include <vector>

#include "scene3d/S3dMemory.h"
#include "scene3d/S3dReport.h"

// Vertices 0 to n - 1 are the top ring and n to 2n - 1 the bottom one, so n + k lies below k. With
// fewer than 3 sides the shape is left as it came; location serves only the out-of-memory report.
void S3dBuildTube(CS3dPolygonalShape& shape, double length, double radius_top, double radius_bottom,
                  const char* location) {
  const int32_t n = shape.GetVertexCount() / 2;
  if (n < 3) return;
  std::vector<C3Vector> vertices;
  std::vector<int32_t> faces;
  // Each cap takes n + 1 entries and each side 5, counting the -1 that ends a face: 8 sides need
  // 18 + 40 = 58.
  if (!S3dAllocate(vertices, static_cast<size_t>(2 * n)) ||
      !S3dAllocate(faces, static_cast<size_t>(7 * n + 2))) {
    S3dReportOutOfMemory(location);
    return;
  }
  const double step = 6.283185307 / n;
  for (int32_t k = 0; k < n; ++k) {
    const double c = std::cos(k * step), s = std::sin(k * step);
    vertices[static_cast<size_t>(k)] = {radius_top * c, radius_top * s, length / 2};
    vertices[static_cast<size_t>(n + k)] = {radius_bottom * c, radius_bottom * s, -length / 2};
  }
  size_t at = 0;
  auto add = [&faces, &at](int32_t index) { faces[at++] = index; };
  // The top runs backwards and the bottom forwards so that both caps wind into the solid.
  for (int32_t k = n - 1; k >= 0; --k) add(k);
  add(-1);
  for (int32_t k = n; k < 2 * n; ++k) add(k);
  add(-1);
  for (int32_t k = 0; k + 1 < n; ++k) {
    add(k);
    add(k + 1);
    add(n + k + 1);
    add(n + k);
    add(-1);
  }
  // The last side closes the seam back to vertex 0; with 8 sides it is 7, 0, 8, 15.
  add(n - 1);
  add(0);
  add(n);
  add(2 * n - 1);
  add(-1);
  shape.SetVertices(0, 2 * n, vertices.data());
  shape.SetFaces(n + 2, faces);
  shape.GenerateNormals();
  shape.SetDrawMode(4, -1);
  shape.SetColour(0x00FFFFFF, -1);
}

CS3dCylinder::CS3dCylinder(double length, double radius, uint16_t sides)
    : CS3dPolygonalShape(VertexCountOf(sides), FaceCountOf(sides)),
      length_(length),
      radius_(radius) {
  InitTypeName();
  S3dBuildTube(*this, length, radius, radius, "CS3dCylinder::SetAttributes()");
}

CS3dCylinder::CS3dCylinder(const CS3dCylinder& source)
    : CS3dPolygonalShape(source), length_(source.length_), radius_(source.radius_) {
  InitTypeName();
}

CS3dCylinder::~CS3dCylinder() = default;

void CS3dCylinder::InitTypeName() { SetTypeName("CS3dCylinder"); }

CS3dTruncatedCone::CS3dTruncatedCone(double length, double radius_top, double radius_bottom,
                                     uint16_t sides)
    : CS3dPolygonalShape(CS3dCylinder::VertexCountOf(sides), CS3dCylinder::FaceCountOf(sides)),
      length_(length),
      radius_top_(radius_top),
      radius_bottom_(radius_bottom) {
  InitTypeName();
  S3dBuildTube(*this, length, radius_top, radius_bottom, "CS3dTruncatedCone::SetAttributes()");
}

CS3dTruncatedCone::CS3dTruncatedCone(const CS3dTruncatedCone& source)
    : CS3dPolygonalShape(source),
      length_(source.length_),
      radius_top_(source.radius_top_),
      radius_bottom_(source.radius_bottom_) {
  // The base part is constructed before this class's override takes effect, so the type name has
  // to be set here.
  InitTypeName();
}

CS3dTruncatedCone::~CS3dTruncatedCone() = default;

void CS3dTruncatedCone::InitTypeName() { SetTypeName("CS3dTruncatedCone"); }
