#pragma once
// Pinhole cameras of the bundle adjustment: intrinsics (fx, fy, cx, cy, skew), the calibration
// matrix K, the projection matrix [K R | -K R C], and the derivatives of a projected point and of
// rotation matrices that the adjustment needs.

#include <Eigen/Core>

#include "foundation/tnl/tbl_rotation.h"

struct tbl_camera_intrinsics {
  double fx = 1;
  double fy = 1;
  double cx = 0;
  double cy = 0;
  double skew = 0;
};

// From an upper-triangular K with K(2,2) = 1 (each within 1e-15), else tnl_exception.
tbl_camera_intrinsics tbl_intrinsics_from_K(const Eigen::Matrix3d& K);
Eigen::Matrix3d tbl_K(const tbl_camera_intrinsics& k);
Eigen::Matrix<double, 3, 4> tbl_projection_matrix(const tbl_camera_intrinsics& k,
                                                  const tbl_quaternion& rotation,
                                                  const Eigen::Vector3d& centre);

// Derivatives of the homogeneous image point P X of a homogeneous point X.
struct tbl_projection_derivatives {
  Eigen::Matrix3d rotation;  // an increment q * q(d) at d = 0
  Eigen::Matrix3d centre;
  Eigen::Matrix<double, 3, 5> intrinsics;  // fx, fy, cx, cy, skew
  Eigen::Matrix<double, 3, 4> point;
};
tbl_projection_derivatives tbl_projection_jacobians(const tbl_camera_intrinsics& k,
                                                    const tbl_quaternion& rotation,
                                                    const Eigen::Vector3d& centre,
                                                    const Eigen::Vector4d& X);

// Derivatives of the rotation matrix's nine entries (row-major) with respect to the four stored
// quaternion components (x, y, z, w), and with respect to a rotation vector (also at 0).
Eigen::Matrix<double, 9, 4> tbl_rotation_derivative_quaternion(const tbl_quaternion& q);
Eigen::Matrix<double, 9, 3> tbl_rotation_derivative_rotation_vector(const Eigen::Vector3d& r);
