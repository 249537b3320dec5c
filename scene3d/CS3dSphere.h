#pragma once
// A sphere: the ellipsoid with three equal semi-axes. The markers are spheres of level 1 (42
// vertices, 80 triangles) whose radius follows the marker diameter.
//
// User-interface thread only.

#include <cstdint>

#include "scene3d/CS3dEllipsoid.h"

class CS3dSphere : public CS3dEllipsoid {
 public:
  CS3dSphere(double radius, int32_t level);
  CS3dSphere(const CS3dSphere& source);
  ~CS3dSphere() override;

  void InitTypeName() override;
  void SetRadius(double radius);
  double GetRadius() const { return radius_; }

 private:
  double radius_ = 0.0;
};
