#pragma once
// A cone with its base on the origin's plane and its apex at height h on the z axis: vertex 0 is
// the apex, vertices 1 to n the base ring. Faces: the base, then the n sides, wound so that
// (B - A) x (C - A) points into the solid. White, Gouraud. The head of a force vector.
//
// Fewer than 3 sides are refused: the shape is made without vertices or faces and draws nothing.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dPolygonalShape.h"

class CS3dCone : public CS3dPolygonalShape {
 public:
  CS3dCone(double height, double radius, uint16_t sides);
  CS3dCone(const CS3dCone& source);
  ~CS3dCone() override;

  void InitTypeName() override;
  double GetHeight() const { return height_; }
  double GetRadius() const { return radius_; }

  static int32_t VertexCountOf(uint16_t sides) { return sides < 3 ? 0 : sides + 1; }
  static int32_t FaceCountOf(uint16_t sides) { return sides < 3 ? 0 : sides + 1; }

 private:
  void SetAttributes(double height, double radius);

  double height_ = 0.0;
  double radius_ = 0.0;
};
