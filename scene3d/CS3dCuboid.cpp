/*
 * Makes a box from a fixed unit cube with corners at 0.5 either side of the origin. The corner and
 * face tables never depend on the sizes, which are applied afterwards as a scale through the
 * vertex shape's SetSize. The size members record what was asked for, and are filled in only once
 * the mesh has been built.
 */
#include "scene3d/CS3dCuboid.h"

#include <array>
#include <vector>

#include "scene3d/S3dMemory.h"
#include "scene3d/S3dReport.h"

CS3dCuboid::CS3dCuboid(double size_x, double size_y, double size_z) : CS3dPolygonalShape(8, 6) {
  SetAttributes(size_x, size_y, size_z);
}

CS3dCuboid::CS3dCuboid(const CS3dCuboid& source)
    : CS3dPolygonalShape(source),
      size_x_(source.size_x_),
      size_y_(source.size_y_),
      size_z_(source.size_z_) {
  InitTypeName();
  SetDrawMode(2, -1);
}

CS3dCuboid::~CS3dCuboid() = default;

void CS3dCuboid::InitTypeName() { SetTypeName("CS3dCuboid"); }

void CS3dCuboid::SetSize(const C3Vector& size) {
  size_x_ = size.x;
  size_y_ = size.y;
  size_z_ = size.z;
  // The qualified name is needed because this class's own SetSize hides the one taking three
  // numbers. Zeros pass through as given here, without the substitution SetAttributes makes.
  CS3dVertexShape::SetSize(size.x, size.y, size.z);
}

void CS3dCuboid::SetAttributes(double size_x, double size_y, double size_z) {
  InitTypeName();
  std::vector<C3Vector> vertices;
  if (!S3dAllocate(vertices, 8)) {
    S3dReportOutOfMemory("CS3dCuboid::SetAttributes()");
    return;
  }
  static constexpr double kCorners[8][3] = {{0.5, 0.5, 0.5},    {0.5, -0.5, 0.5}, {-0.5, -0.5, 0.5},
                                            {-0.5, 0.5, 0.5},   {0.5, 0.5, -0.5}, {0.5, -0.5, -0.5},
                                            {-0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5}};
  for (size_t i = 0; i < 8; ++i) vertices[i] = {kCorners[i][0], kCorners[i][1], kCorners[i][2]};
  SetVertices(0, 8, vertices.data());
  // Top, bottom, -x, -y, +x, +y.
  static constexpr std::array<int32_t, 30> kFaces = {0, 1, 2, 3, -1, 7, 6, 5, 4, -1,
                                                     3, 2, 6, 7, -1, 2, 1, 5, 6, -1,
                                                     1, 0, 4, 5, -1, 0, 3, 7, 4, -1};
  SetFaces(6, kFaces);
  GenerateNormals();
  size_x_ = size_x;
  size_y_ = size_y == 0.0 ? size_x : size_y;
  // This tests and copies the argument size_y, not the size_y_ just filled in: (2, 0, 0) gives 2
  // by 2 by 0, while (2, 3, 0) gives 2 by 3 by 3.
  size_z_ = size_z == 0.0 ? size_y : size_z;
  CS3dVertexShape::SetSize(size_x_, size_y_, size_z_);
  SetDrawMode(2, -1);
  SetColour(0x00FFFFFF, -1);
}
