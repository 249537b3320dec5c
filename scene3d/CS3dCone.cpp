/*
 * Builds a cone's mesh from one apex and a ring of base points, then has the base class work out
 * normals and set the look. The constructor sizes the base class from the side count, and
 * SetAttributes gets that count back from the number of vertices, so the base must be built first.
 * A copy relies on the base's copy and builds no mesh.
 */
#include "scene3d/CS3dCone.h"

#include <cmath>
#include <vector>

#include "scene3d/S3dMemory.h"
#include "scene3d/S3dReport.h"

CS3dCone::CS3dCone(double height, double radius, uint16_t sides)
    : CS3dPolygonalShape(VertexCountOf(sides), FaceCountOf(sides)),
      height_(height),
      radius_(radius) {
  InitTypeName();
  SetAttributes(height, radius);
}

CS3dCone::CS3dCone(const CS3dCone& source)
    : CS3dPolygonalShape(source), height_(source.height_), radius_(source.radius_) {
  InitTypeName();
}

CS3dCone::~CS3dCone() = default;

void CS3dCone::InitTypeName() { SetTypeName("CS3dCone"); }

void CS3dCone::SetAttributes(double height, double radius) {
  const int32_t n = GetVertexCount() - 1;
  if (n < 3) return;
  std::vector<C3Vector> vertices;
  std::vector<int32_t> faces;
  // The base needs n + 1 entries with its closing -1 and each side 4, so 8 sides take 9 + 32 = 41.
  if (!S3dAllocate(vertices, static_cast<size_t>(n + 1)) ||
      !S3dAllocate(faces, static_cast<size_t>(5 * (n + 1) - 4))) {
    S3dReportOutOfMemory("CS3dCone::SetAttributes()");
    return;
  }
  const double step = 6.283185307 / n;
  vertices[0] = {0.0, 0.0, height};
  for (int32_t k = 0; k < n; ++k)
    vertices[static_cast<size_t>(k + 1)] = {radius * std::cos(k * step),
                                            radius * std::sin(k * step), 0.0};
  size_t at = 0;
  auto add = [&faces, &at](int32_t index) { faces[at++] = index; };
  for (int32_t k = 1; k <= n; ++k) add(k);
  add(-1);
  for (int32_t k = 1; k < n; ++k) {
    add(0);
    add(k + 1);
    add(k);
    add(-1);
  }
  // The last side joins ring vertex n back to 1, where k + 1 would run past the ring.
  add(0);
  add(1);
  add(n);
  add(-1);
  SetVertices(0, n + 1, vertices.data());
  SetFaces(n + 1, faces);
  GenerateNormals();
  SetDrawMode(4, -1);
  SetColour(0x00FFFFFF, -1);
}
