/*
 * Builds a sphere as an ellipsoid with the same radius on each axis; radius_ is set apart from the
 * mesh, so Scale does not change it.
 */
#include "scene3d/CS3dSphere.h"

CS3dSphere::CS3dSphere(double radius, int32_t level)
    : CS3dEllipsoid(radius, radius, radius, level), radius_(radius) {
  InitTypeName();
}

CS3dSphere::CS3dSphere(const CS3dSphere& source) : CS3dEllipsoid(source), radius_(source.radius_) {
  InitTypeName();
}

CS3dSphere::~CS3dSphere() = default;

void CS3dSphere::InitTypeName() { SetTypeName("CS3dSphere"); }

void CS3dSphere::SetRadius(double radius) {
  CS3dEllipsoid::SetSize(radius, radius, radius);
  radius_ = radius;
}
