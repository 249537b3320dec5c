/*
 * Builds the symbol from two shapes that each hold all six corners but list only four faces. The
 * white half is the symbol itself and owns the black half as a child, so both move and die
 * together.
 */
#include "scene3d/VMassCentreShape.h"

#include <array>

namespace {
// The numbers index the corners set in VOctahedronHalf, and -1 ends a face. Corner 0 is the top,
// corner 5 the bottom.
constexpr std::array<int32_t, 16> kWhite = {0, 2, 1, -1, 0, 4, 3, -1, 5, 2, 3, -1, 5, 4, 1, -1};
constexpr std::array<int32_t, 16> kBlack = {0, 3, 2, -1, 0, 1, 4, -1, 5, 1, 2, -1, 5, 3, 4, -1};
}  // namespace

VOctahedronHalf::VOctahedronHalf(uint32_t colour, double radius, std::span<const int32_t> faces)
    : CS3dPolygonalShape(6, 4), radius_(radius), colour_(colour) {
  // Called here because the base constructor cannot reach this override.
  InitTypeName();
  const double r = radius;
  const C3Vector corners[6] = {{0.0, 0.0, r},  {r, 0.0, 0.0},  {0.0, r, 0.0},
                               {-r, 0.0, 0.0}, {0.0, -r, 0.0}, {0.0, 0.0, -r}};
  SetVertices(0, 6, corners);
  SetNormals(0, 6, corners);
  SetFaces(4, faces);
}

VOctahedronHalf::~VOctahedronHalf() = default;

void VOctahedronHalf::InitTypeName() { SetTypeName("CS3dSphere"); }

VWhiteFaces::VWhiteFaces(uint32_t colour, double radius)
    : VOctahedronHalf(colour, radius, kWhite) {}
VWhiteFaces::~VWhiteFaces() = default;

VBlackFaces::VBlackFaces(uint32_t colour, double radius)
    : VOctahedronHalf(colour, radius, kBlack) {}
VBlackFaces::~VBlackFaces() = default;

VMassCentreShape::VMassCentreShape(uint32_t first_colour, uint32_t second_colour, double radius)
    : VWhiteFaces(first_colour, radius) {
  black_ = new VBlackFaces(second_colour, radius);
  AppendChild(black_);
  black_->SetColour(second_colour, -1);
  // With -1 the colour stays on this one node, so the black half keeps the second colour.
  SetColour(first_colour, -1);
}

VMassCentreShape::~VMassCentreShape() = default;

void VMassCentreShape::SetHalfColour(bool black, uint32_t colour) {
  // Since the white colour covers both halves, set it before the black one.
  if (black)
    black_->SetColour(colour, -1);
  else
    SetColour(colour, 0);
}
