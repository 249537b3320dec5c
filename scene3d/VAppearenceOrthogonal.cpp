/*
 * Builds segment shapes in local coordinates and leaves their placing to the node's transform. A
 * rebuild runs in a fixed order: DropShape saves the shown colour and lets the old node go, a new
 * shape is made from the preferences or the stored corners, and TakeShape hands it to the base
 * class and colours it. The constructors take the same path with no node yet, so the colour passed
 * in is the one kept. The mesh copy is made once and not rebuilt.
 */
#include "scene3d/VAppearenceOrthogonal.h"

#include <memory>

#include "datamodel/VMesh.h"
#include "prefstore/VPreferences.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dCylinder.h"
#include "scene3d/CS3dMeshShape.h"

VAppearenceOrthogonal::VAppearenceOrthogonal(uint32_t colour) { StoreColour(colour); }

void VAppearenceOrthogonal::DropShape() {
  // Read before the node goes: without a node NodeColour returns the stored normal colour, and
  // what the old shape showed would be lost.
  StoreColour(NodeColour());
  SetNode(nullptr);
}

void VAppearenceOrthogonal::TakeShape(std::unique_ptr<CS3dNode> shape) {
  SetNode(std::move(shape));
  ApplyColourRule();
}

VAppearenceOrthogonalMesh::VAppearenceOrthogonalMesh(uint32_t colour, const VMesh& mesh)
    : VAppearenceOrthogonal(colour) {
  // The cast gives null for a mesh without a shape as well as for a shape of another kind; the
  // appearance then stays without a node.
  const auto* shape = dynamic_cast<const CS3dPolygonalShape*>(mesh.GetShape());
  if (!shape) return;
  TakeShape(std::make_unique<CS3dPolygonalShape>(*shape));
}

VAppearenceOrthogonalBox::VAppearenceOrthogonalBox(uint32_t colour)
    : VAppearenceOrthogonal(colour) {
  CreateShape();
}

void VAppearenceOrthogonalBox::CreateShape() {
  DropShape();
  const double s = VPreferences::Instance().box_segment_thickness * 0.001;
  auto box = std::make_unique<CS3dCuboid>(s, s, 1.0);
  box->TranslateVertices(0.0, 0.0, 0.5);
  TakeShape(std::move(box));
}

VAppearenceOrthogonalBoundingBox::VAppearenceOrthogonalBoundingBox(double min_x, double min_y,
                                                                   double min_z, double max_x,
                                                                   double max_y, double max_z,
                                                                   uint32_t colour)
    : VAppearenceOrthogonal(colour), maximum_(max_x, max_y, max_z), minimum_(min_x, min_y, min_z) {
  CreateShape();
}

void VAppearenceOrthogonalBoundingBox::CreateShape() {
  DropShape();
  const C3Vector size(maximum_.x - minimum_.x, maximum_.y - minimum_.y, maximum_.z - minimum_.z);
  auto box = std::make_unique<CS3dCuboid>(size.x, size.y, size.z);
  // Puts the centre midway between the corners: x from -0.1 to 0.3 gives size 0.4 and centre 0.1.
  box->TranslateVertices(minimum_.x + size.x / 2, minimum_.y + size.y / 2, minimum_.z + size.z / 2);
  TakeShape(std::move(box));
}

VAppearenceOrthogonalDiamond::VAppearenceOrthogonalDiamond(uint32_t colour)
    : VAppearenceOrthogonal(colour) {
  CreateShape();
}

void VAppearenceOrthogonalDiamond::CreateShape() {
  DropShape();
  const double x = VPreferences::Instance().diamond_segment_thickness * 0.001;
  auto diamond = std::make_unique<CS3dPolygonalShape>(5, 6);
  const C3Vector corners[5] = {{0.0, 0.0, 1.0},
                               {x, 0.0, 0.7},
                               {-0.5 * x, 1.4 * x, 0.7},
                               {-0.5 * x, -1.4 * x, 0.7},
                               {0.0, 0.0, 0.0}};
  // Each -1 ends a face. The first three faces meet at the top corner 0, the last three at the
  // bottom corner 4, and all six run clockwise seen from outside.
  static constexpr int32_t kFaces[] = {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1,
                                       4, 1, 2, -1, 4, 3, 1, -1, 4, 2, 3, -1};
  diamond->SetVertices(0, 5, corners);
  diamond->SetFaces(6, kFaces);
  diamond->GenerateNormals();
  diamond->SetDrawMode(2, -1);
  TakeShape(std::move(diamond));
}

VAppearenceOrthogonalTruncatedCone::VAppearenceOrthogonalTruncatedCone(uint32_t colour)
    : VAppearenceOrthogonal(colour) {
  CreateShape();
}

void VAppearenceOrthogonalTruncatedCone::CreateShape() {
  DropShape();
  const double d = VPreferences::Instance().truncated_cone_diameter * 0.001;
  auto cone = std::make_unique<CS3dTruncatedCone>(0.8, 1.2 * d, 0.8 * d, 16);
  // Shifts z from -0.4..0.4 to 0.1..0.9. A preference of 50 gives d = 0.05 and radii of 0.04 and
  // 0.06.
  cone->TranslateVertices(0.0, 0.0, 0.5);
  TakeShape(std::move(cone));
}
