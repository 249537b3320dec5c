/*
 * Builds a fixed mesh of five vertices and six triangles in unit coordinates, both constructors
 * going through Build, and leaves the real size to the vertex shape's scale, so SetSize need not
 * touch the mesh.
 */
#include "scene3d/CS3dDiamond.h"

#include <array>

CS3dDiamond::CS3dDiamond(double shape, double size) : CS3dPolygonalShape(5, 6) {
  Build(shape, size);
}

CS3dDiamond::CS3dDiamond(const CS3dDiamond& source) : CS3dPolygonalShape(source) {
  Build(source.shape_, source.size_);
}

CS3dDiamond::~CS3dDiamond() = default;

void CS3dDiamond::InitTypeName() { SetTypeName("CS3dDiamond"); }

void CS3dDiamond::SetSize(double size) {
  size_ = size;
  CS3dVertexShape::SetSize(size, size, size);
}

void CS3dDiamond::Build(double shape, double size) {
  InitTypeName();
  shape_ = shape;
  size_ = size;
  const double c = 1.0 / (shape + 1.0);
  // d is sqrt(1.5) x c, which makes the lower half a regular tetrahedron with all edges d long.
  // Shape 1 gives c = 0.5 and d = 0.612.
  const double d = 1.224744871391589 * c;
  const C3Vector vertices[5] = {{0.0, 0.0, 0.0},
                                {0.5 * d, 0.28867512828741504 * d, c},
                                {-0.5 * d, 0.28867512828741504 * d, c},
                                {0.0, -1.1547005434251698 * 0.5 * d, c},
                                {0.0, 0.0, 1.0}};
  SetVertices(0, 5, vertices);
  // Three corners and a closing -1 per triangle; the first three meet at the lower tip (0), the
  // last three at the upper (4).
  static constexpr std::array<int32_t, 24> kFaces = {3, 1, 0, -1, 2, 3, 0, -1, 1, 2, 0, -1,
                                                     1, 3, 4, -1, 3, 2, 4, -1, 2, 1, 4, -1};
  // A copy already carries its source's faces.
  if (GetIndexCount() == 0) SetFaces(6, kFaces);
  GenerateNormals();
  SetColour(0x00FFFFFF, -1);
  SetDrawMode(2, -1);
  CS3dVertexShape::SetSize(size, size, size);
}
