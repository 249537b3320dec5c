/*
 * Builds calibration and projection matrices of pinhole cameras and computes their derivatives by
 * automatic differentiation. Each derivative function turns its inputs into scalars that carry a
 * derivative vector, runs the ordinary formulas on them and reads the partial derivatives out of
 * the results. Each input has its own slot in that vector, and the slot is its column in the
 * Jacobian, so slots and column blocks must be changed together.
 */
#include "foundation/tnl/tbl_camera.h"

#include <cmath>

#include "foundation/tnl/tbl_rotation_math.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

constexpr double kCalibrationTolerance = 1e-15;

template <int N>
using ProjectionAD = Eigen::AutoDiffScalar<Eigen::Matrix<double, N, 1>>;

// The template lets plain numbers and differentiated ones share one layout, so the matrix and its
// derivatives cannot drift apart.
template <class T>
Eigen::Matrix<T, 3, 3> K_of(const T& fx, const T& fy, const T& cx, const T& cy, const T& skew) {
  Eigen::Matrix<T, 3, 3> K;
  K << fx, skew, cx, T(0), fy, cy, T(0), T(0), T(1);
  return K;
}

// The derivative vector is 1 at index and 0 elsewhere, which marks the value as the independent
// variable of that slot.
template <int N>
ProjectionAD<N> var(double value, int index) {
  return ProjectionAD<N>(value, N, index);
}

}  // namespace

tbl_camera_intrinsics tbl_intrinsics_from_K(const Eigen::Matrix3d& K) {
  // The entries tested are those that tbl_K writes as constants. A scaled matrix is refused, not
  // normalised: twice the identity throws because K(2,2) is 2.
  if (std::fabs(K(2, 2) - 1) > kCalibrationTolerance ||
      std::fabs(K(1, 0)) > kCalibrationTolerance || std::fabs(K(2, 0)) > kCalibrationTolerance ||
      std::fabs(K(2, 1)) > kCalibrationTolerance) {
    throw tnl_exception();
  }
  return {K(0, 0), K(1, 1), K(0, 2), K(1, 2), K(0, 1)};
}

Eigen::Matrix3d tbl_K(const tbl_camera_intrinsics& k) {
  return K_of(k.fx, k.fy, k.cx, k.cy, k.skew);
}

Eigen::Matrix<double, 3, 4> tbl_projection_matrix(const tbl_camera_intrinsics& k,
                                                  const tbl_quaternion& rotation,
                                                  const Eigen::Vector3d& centre) {
  const Eigen::Matrix3d KR = tbl_K(k) * tbl_rotation_matrix(rotation);
  Eigen::Matrix<double, 3, 4> P;
  // With the last column as -K R C, the camera centre itself projects to zero.
  P << KR, -KR * centre;
  return P;
}

tbl_projection_derivatives tbl_projection_jacobians(const tbl_camera_intrinsics& k,
                                                    const tbl_quaternion& rotation,
                                                    const Eigen::Vector3d& centre,
                                                    const Eigen::Vector4d& X) {
  // Variables: rotation increment 0-2, centre 3-5, intrinsics 6-10, point 11-14.
  constexpr int N = 15;
  using T = ProjectionAD<N>;
  tbl_math::vec3<T> d, C;
  for (int i = 0; i < 3; ++i) {
    // The increment is zero in value but not in derivative, so the result is the change for a
    // small turn about the current rotation.
    d(i) = var<N>(0, i);
    C(i) = var<N>(centre(i), 3 + i);
  }
  Eigen::Matrix<T, 4, 1> x;
  for (int i = 0; i < 4; ++i) x(i) = var<N>(X(i), 11 + i);
  const auto K =
      K_of(var<N>(k.fx, 6), var<N>(k.fy, 7), var<N>(k.cx, 8), var<N>(k.cy, 9), var<N>(k.skew, 10));
  const auto q = tbl_math::product(tbl_math::lift<T>(rotation), tbl_math::from_rotation_vector(d));
  const Eigen::Matrix<T, 3, 3> KR = K * tbl_math::rotation(q);
  // The centre is weighted by the fourth coordinate, so the result equals P X for any scale of X.
  // With x(3) = 0, a point at infinity, the centre has no influence.
  const tbl_math::vec3<T> image = KR * x.template head<3>() - KR * C * x(3);

  Eigen::Matrix<double, 3, N> J;
  for (int row = 0; row < 3; ++row) J.row(row) = image(row).derivatives().transpose();
  return {J.block<3, 3>(0, 0), J.block<3, 3>(0, 3), J.block<3, 5>(0, 6), J.block<3, 4>(0, 11)};
}

Eigen::Matrix<double, 9, 4> tbl_rotation_derivative_quaternion(const tbl_quaternion& q) {
  using T = ProjectionAD<4>;
  const tbl_math::quat<T> v{var<4>(q.x, 0), var<4>(q.y, 1), var<4>(q.z, 2), var<4>(q.w, 3)};
  const Eigen::Matrix<T, 3, 3> R = tbl_math::rotation(v);
  Eigen::Matrix<double, 9, 4> J;
  // Entries are taken row by row: i = 5 is R(1, 2).
  for (int i = 0; i < 9; ++i) J.row(i) = R(i / 3, i % 3).derivatives().transpose();
  return J;
}

Eigen::Matrix<double, 9, 3> tbl_rotation_derivative_rotation_vector(const Eigen::Vector3d& r) {
  using T = ProjectionAD<3>;
  const tbl_math::vec3<T> v(var<3>(r(0), 0), var<3>(r(1), 1), var<3>(r(2), 2));
  const Eigen::Matrix<T, 3, 3> R = tbl_math::rotation(tbl_math::from_rotation_vector(v));
  Eigen::Matrix<double, 9, 3> J;
  for (int i = 0; i < 9; ++i) J.row(i) = R(i / 3, i % 3).derivatives().transpose();
  return J;
}
