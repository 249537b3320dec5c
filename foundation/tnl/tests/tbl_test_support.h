#pragma once
// Helpers of the rigid-body tests: a fixed, irregular rotation and point cloud, and central
// finite differences for checking derivative blocks.

#include <Eigen/Geometry>
#include <functional>

#include "foundation/tnl/tbl_rigid_registration.h"

inline Eigen::Matrix3d test_rotation() {
  return Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, -2, 0.5).normalized()).toRotationMatrix();
}

inline tbl_points test_cloud() {
  return {{0.1, 0.2, 0.3}, {1.5, -0.4, 0.2}, {0.3, 1.1, -0.7}, {-0.8, 0.5, 1.4}, {2.0, 1.0, 0.5}};
}

// d f / d x at x, by central differences.
inline Eigen::MatrixXd numeric_jacobian(
    const std::function<Eigen::VectorXd(const Eigen::VectorXd&)>& f, const Eigen::VectorXd& x,
    double h = 1e-6) {
  const Eigen::VectorXd f0 = f(x);
  Eigen::MatrixXd J(f0.size(), x.size());
  for (int i = 0; i < x.size(); ++i) {
    Eigen::VectorXd up = x, down = x;
    up(i) += h;
    down(i) -= h;
    J.col(i) = (f(up) - f(down)) / (2 * h);
  }
  return J;
}
