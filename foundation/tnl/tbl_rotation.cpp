/*
 * Carries the scalar-generic formulas of tbl_rotation_math.h to plain doubles: a stored quaternion
 * is lifted, computed on and lowered again, so values come from the same formulas that can be
 * differentiated.
 */
#include "foundation/tnl/tbl_rotation.h"

#include <cmath>

#include "foundation/tnl/tbl_rotation_math.h"

namespace {

tbl_quaternion lower(const tbl_math::quat<double>& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

tbl_quaternion tbl_quaternion_from_rotation_vector(const Eigen::Vector3d& r) {
  return lower(tbl_math::from_rotation_vector<double>(r));
}

Eigen::Vector3d tbl_rotation_vector(const tbl_quaternion& q) {
  const Eigen::Vector3d v(q.x, q.y, q.z);
  const double n = v.norm();
  // Without this the division by n below would be 0 / 0 for the identity.
  if (n == 0) return Eigen::Vector3d::Zero();
  double angle = 2 * std::atan2(n, q.w);
  while (angle < 0) angle += 6.283185307179586;
  // The stored vector part is -sin(a/2) times the axis, so the minus sign restores r: for r = (0,
  // 0, pi/2), z = -0.7071 and w = 0.7071 give pi/2 about +z.
  return -(angle / n) * v;
}

Eigen::Matrix3d tbl_rotation_matrix(const tbl_quaternion& q) {
  return tbl_math::rotation(tbl_math::lift<double>(q));
}

tbl_quaternion tbl_product(const tbl_quaternion& p, const tbl_quaternion& q) {
  return lower(tbl_math::product(tbl_math::lift<double>(p), tbl_math::lift<double>(q)));
}

tbl_quaternion tbl_incremented(const tbl_quaternion& q, const Eigen::Vector3d& increment) {
  return tbl_product(q, tbl_quaternion_from_rotation_vector(increment));
}

tbl_quaternion tbl_normalised(const tbl_quaternion& q) {
  const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}
