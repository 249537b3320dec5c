/*
 * Checks the quaternion conventions and the camera functions built on them. Values are compared
 * with Eigen's own rotations or with small worked cases, and analytic derivatives with central
 * differences of the functions that predict. The stored quaternion is the conjugate of the usual
 * one, which decides the signs and the order of products expected here.
 */
#include "foundation/tnl/tbl_rotation.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>

#include "foundation/tnl/tbl_camera.h"
#include "foundation/tnl/tests/tbl_test_support.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

TEST(tbl_rotation_test, QuaternionFromRotationVectorStoresTheConjugate) {
  const Eigen::Vector3d r(0, 0, M_PI / 2);
  const tbl_quaternion q = tbl_quaternion_from_rotation_vector(r);
  // The half angle is pi/4 and the stored vector part is negated, so z is about -0.7071 and w
  // about +0.7071.
  EXPECT_NEAR(q.z, -std::sin(M_PI / 4), 1e-15);
  EXPECT_NEAR(q.w, std::cos(M_PI / 4), 1e-15);
  // Its matrix turns x onto y: a quarter turn about z.
  const Eigen::Vector3d turned = tbl_rotation_matrix(q) * Eigen::Vector3d::UnitX();
  EXPECT_TRUE(turned.isApprox(Eigen::Vector3d::UnitY(), 1e-15)) << turned.transpose();
}

TEST(tbl_rotation_test, MatrixIsTheRotationAboutTheVectorAndRoundTrips) {
  // The angles stay below pi. The vector of 1e-10 has a half angle of 5e-11, under the 1e-8 limit,
  // and so takes the small-angle form; the zero vector reaches the early return of
  // tbl_rotation_vector.
  const Eigen::Vector3d cases[] = {{0.3, -0.2, 0.9}, {2.5, 1.0, -1.0}, {1e-10, 0, 0}, {0, 0, 0}};
  for (const Eigen::Vector3d& r : cases) {
    const tbl_quaternion q = tbl_quaternion_from_rotation_vector(r);
    const double a = r.norm();
    // The axis r / a does not exist for a zero vector, so the identity stands in for it.
    const Eigen::Matrix3d expected =
        a > 0 ? Eigen::AngleAxisd(a, r / a).toRotationMatrix() : Eigen::Matrix3d::Identity();
    EXPECT_TRUE(tbl_rotation_matrix(q).isApprox(expected, 1e-14)) << r.transpose();
    EXPECT_LT((tbl_rotation_vector(q) - r).norm(), 1e-14) << r.transpose();
  }
}

TEST(tbl_rotation_test, IncrementOnTheRightOfTheStoredQuaternionTurnsAfterwards) {
  const tbl_quaternion q = tbl_quaternion_from_rotation_vector({0.4, 0.1, -0.3});
  const Eigen::Vector3d d(0.05, -0.02, 0.1);
  const tbl_quaternion moved = tbl_incremented(q, d);
  // Stored quaternions are conjugates, so q * q(d) is the rotation of q followed by that of d.
  const Eigen::Matrix3d expected =
      tbl_rotation_matrix(tbl_quaternion_from_rotation_vector(d)) * tbl_rotation_matrix(q);
  EXPECT_TRUE(tbl_rotation_matrix(moved).isApprox(expected, 1e-14));
  // The length is sqrt(9 + 16) = 5, so the components become 3/5 and 4/5.
  const tbl_quaternion n = tbl_normalised({0, 0, 3, 4});
  EXPECT_DOUBLE_EQ(n.z, 0.6);
  EXPECT_DOUBLE_EQ(n.w, 0.8);
}

TEST(tbl_rotation_test, RotationDerivativesMatchFiniteDifferences) {
  const tbl_quaternion q = tbl_quaternion_from_rotation_vector({0.3, -0.6, 0.2});
  // Lays the matrix out row by row, as the analytic derivatives order their rows: element 5 is
  // R(1, 2).
  const auto flat = [](const Eigen::Matrix3d& R) {
    Eigen::VectorXd v(9);
    for (int i = 0; i < 9; ++i) v(i) = R(i / 3, i % 3);
    return v;
  };
  // The matrix formula does not normalise its input, so the four components can be stepped
  // independently, even off the unit sphere.
  const Eigen::MatrixXd numeric_q = numeric_jacobian(
      [&](const Eigen::VectorXd& v) {
        return flat(tbl_rotation_matrix({v(0), v(1), v(2), v(3)}));
      },
      Eigen::Vector4d(q.x, q.y, q.z, q.w));
  EXPECT_LT((tbl_rotation_derivative_quaternion(q) - numeric_q).norm(), 1e-8);

  // Zero is the point where the axis is undefined. The numeric steps of 1e-6 have half angles of
  // 5e-7, above the 1e-8 limit, so there the derivative is compared with values of the sine form.
  for (const Eigen::Vector3d& r :
       {Eigen::Vector3d(0.3, -0.6, 0.2), Eigen::Vector3d::Zero().eval()}) {
    const Eigen::MatrixXd numeric_r = numeric_jacobian(
        [&](const Eigen::VectorXd& v) {
          return flat(tbl_rotation_matrix(tbl_quaternion_from_rotation_vector(v)));
        },
        r);
    EXPECT_LT((tbl_rotation_derivative_rotation_vector(r) - numeric_r).norm(), 1e-8)
        << r.transpose();
  }
}

TEST(tbl_camera_test, CalibrationMatrixRoundTripsAndMalformedOnesThrow) {
  const tbl_camera_intrinsics k{1000, 1200, 352, 288, 0};
  const Eigen::Matrix3d K = tbl_K(k);
  const tbl_camera_intrinsics back = tbl_intrinsics_from_K(K);
  EXPECT_EQ(back.fx, 1000);
  EXPECT_EQ(back.fy, 1200);
  EXPECT_EQ(back.cx, 352);
  EXPECT_EQ(back.cy, 288);
  // These entries must be exact: even 1e-12 added to the corner element, or to one of the three
  // below the diagonal, is refused.
  for (const auto& [r, c] : {std::pair{2, 2}, std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}}) {
    Eigen::Matrix3d bad = K;
    bad(r, c) += 1e-12;
    EXPECT_THROW(tbl_intrinsics_from_K(bad), tnl_exception) << r << "," << c;
  }
}

TEST(tbl_camera_test, ProjectionAndItsDerivatives) {
  const tbl_camera_intrinsics k{1000, 1200, 352, 288, 0};
  const tbl_quaternion q = tbl_quaternion_from_rotation_vector({0.1, 0.2, -0.05});
  const Eigen::Vector3d C(0.5, -1, -10);
  const Eigen::Vector4d X(0.3, 0.4, 2, 1);
  const Eigen::Matrix<double, 3, 4> P = tbl_projection_matrix(k, q, C);
  // The centre projects to nothing.
  EXPECT_LT((P * C.homogeneous()).norm(), 1e-9);

  const tbl_projection_derivatives d = tbl_projection_jacobians(k, q, C, X);
  // All fifteen variables at once: rotation increment, centre, intrinsics, point.
  Eigen::VectorXd at(15);
  // The columns are 3 for the rotation increment, 3 for the centre, 5 for the intrinsics and 4 for
  // the homogeneous point. The rotation starts at zero because it is an increment to q, not a
  // rotation of its own.
  at << 0, 0, 0, C, k.fx, k.fy, k.cx, k.cy, k.skew, X;
  const Eigen::MatrixXd numeric = numeric_jacobian(
      [&](const Eigen::VectorXd& v) -> Eigen::VectorXd {
        const tbl_camera_intrinsics kv{v(6), v(7), v(8), v(9), v(10)};
        // The increment is applied on the right of q, so the derivative is taken in the same
        // convention by which the parameter groups update.
        const tbl_quaternion qv = tbl_incremented(q, v.segment<3>(0));
        return tbl_projection_matrix(kv, qv, v.segment<3>(3)) * v.segment<4>(11);
      },
      at, 1e-5);
  Eigen::Matrix<double, 3, 15> analytic;
  // The blocks stand side by side in the order of the variables in at; another order would compare
  // unrelated columns.
  analytic << d.rotation, d.centre, d.intrinsics, d.point;
  // The error is relative because the entries scale with focal lengths of 1000 and more.
  EXPECT_LT((analytic - numeric).norm() / numeric.norm(), 1e-8);
}

}  // namespace
