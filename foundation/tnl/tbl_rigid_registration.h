#pragma once
// Rigid registration of point lists and the fit of a rigid object's shape to frames of observed
// points. Every size mismatch and every failed decomposition throws tnl_exception.

#include <Eigen/Core>
#include <vector>

#include "foundation/tnl/tbl_rotation.h"

using tbl_points = std::vector<Eigen::Vector3d>;

struct tbl_rigid_transform {
  Eigen::Matrix3d rotation = Eigen::Matrix3d::Identity();
  Eigen::Vector3d translation = Eigen::Vector3d::Zero();
  // Whether the product of the two largest singular values of the correlation exceeded 1.
  bool large_correlation = false;
};

// The rotation and translation that move `from` onto `to` in the least-squares sense (never a
// reflection); returns the root-mean-square distance between the moved `from` and `to`. Empty or
// unequal lists throw.
double tbl_rigid_registration(const tbl_points& from, const tbl_points& to,
                              tbl_rigid_transform& out);

// The shape of a rigid object in its own frame, from one frame's points: point 0 at the origin,
// point 1 on the first axis, point 2 in the plane of the first two axes.
tbl_points tbl_initial_shape(const tbl_points& frame);

struct tbl_rigid_object_fit {
  tbl_points shape;
  std::vector<tbl_quaternion> rotations;
  std::vector<Eigen::Vector3d> translations;
  tbl_points predicted;  // rotation times point plus translation, frame after frame
};

// Fits a rigid object of `n` points to `observed` (frames of n points, one after the other): the
// shape starts from the first frame, then poses and shape are refined in turn five times. Returns
// the last root-mean-square residual, or -1 for an empty list; n < 3 or a length that is not a
// multiple of n throws.
double tbl_fit_rigid_object(const tbl_points& observed, int n, tbl_rigid_object_fit& out);
// The same with the shape taken as the per-coordinate median over all frames' initial shapes,
// followed by one pose step; returns the root-mean-square distance of the predicted points.
double tbl_fit_rigid_object_median(const tbl_points& observed, int n, tbl_rigid_object_fit& out);
