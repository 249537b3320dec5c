#pragma once
// Rotations of the rigid-body parameter groups. A quaternion (x, y, z, w) stores the conjugate of
// the usual quaternion of its rotation, so that the rotation matrix below, built from the stored
// components, turns points by |r| about r for a quaternion made from the rotation vector r.
// An increment (a rotation vector) updates q to q * q(increment).
//
// Uses Eigen types: include it only where the groups are used.

#include <Eigen/Core>

struct tbl_quaternion {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;
};

// A pose record: the quaternion, then the translation.
using tbl_pose = Eigen::Matrix<double, 7, 1>;

tbl_quaternion tbl_quaternion_from_rotation_vector(const Eigen::Vector3d& r);
// Angle in [0, 2*pi), axis from the stored components; zero for the identity.
Eigen::Vector3d tbl_rotation_vector(const tbl_quaternion& q);
Eigen::Matrix3d tbl_rotation_matrix(const tbl_quaternion& q);
// The Hamilton product p * q, p on the left.
tbl_quaternion tbl_product(const tbl_quaternion& p, const tbl_quaternion& q);
// q * q(increment).
tbl_quaternion tbl_incremented(const tbl_quaternion& q, const Eigen::Vector3d& increment);
tbl_quaternion tbl_normalised(const tbl_quaternion& q);
