/*
 * Checks the fit of a rotation and translation between two point lists, and the fit of one rigid
 * shape to points observed in several frames. Most inputs are exact motions of a fixed cloud, so
 * residuals must fall to rounding level. Where the result may lie in a frame of its own, the tests
 * compare distances between points, which no rigid motion changes.
 */
#include "foundation/tnl/tbl_rigid_registration.h"

#include <gtest/gtest.h>

#include "foundation/tnl/tests/tbl_test_support.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

// Applies x -> R * x + t in list order, so the point at an index stays matched with its source.
tbl_points moved(const tbl_points& points, const Eigen::Matrix3d& R, const Eigen::Vector3d& t) {
  tbl_points out;
  for (const auto& p : points) out.push_back(R * p + t);
  return out;
}

TEST(tbl_rigid_registration_test, RecoversRotationAndTranslation) {
  const Eigen::Matrix3d R = test_rotation();
  const Eigen::Vector3d t(10, -5, 2.5);
  const tbl_points from = test_cloud();
  tbl_rigid_transform found;
  const double rms = tbl_rigid_registration(from, moved(from, R, t), found);
  EXPECT_LT(rms, 1e-9);
  EXPECT_LT((found.rotation - R).norm(), 1e-9);
  EXPECT_LT((found.translation - t).norm(), 1e-9);
  EXPECT_NEAR(found.rotation.determinant(), 1, 1e-12);
}

TEST(tbl_rigid_registration_test, NeverAnswersWithAReflection) {
  // Mirrored points: the best proper rotation leaves a residual instead of flipping.
  const tbl_points from = test_cloud();
  // The cloud does not lie in one plane, so no proper rotation can map it onto its mirror image
  // and the residual must stay clearly above zero.
  tbl_points to;
  for (const auto& p : from) to.emplace_back(-p.x(), p.y(), p.z());
  tbl_rigid_transform found;
  const double rms = tbl_rigid_registration(from, to, found);
  EXPECT_NEAR(found.rotation.determinant(), 1, 1e-12);
  EXPECT_GT(rms, 0.1);
}

TEST(tbl_rigid_registration_test, ReportsLargeCorrelation) {
  tbl_rigid_transform found;
  // The lists are identical, so only their size differs from the second call: a triangle with
  // sides of 0.1 leaves the flag clear, the cloud of about unit size sets it.
  const tbl_points small = {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}};
  tbl_rigid_registration(small, small, found);
  EXPECT_FALSE(found.large_correlation);
  tbl_rigid_registration(test_cloud(), test_cloud(), found);
  EXPECT_TRUE(found.large_correlation);
}

TEST(tbl_rigid_registration_test, UnequalOrEmptyListsThrow) {
  tbl_rigid_transform found;
  tbl_points three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tbl_points two = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_THROW(tbl_rigid_registration(three, two, found), tnl_exception);
  EXPECT_THROW(tbl_rigid_registration({}, {}, found), tnl_exception);
}

TEST(tbl_rigid_registration_test, InitialShapeSitsInItsOwnFrame) {
  const tbl_points shape = tbl_initial_shape(moved(test_cloud(), test_rotation(), {1, 2, 3}));
  // Point 0 becomes the origin, point 1 fixes the first axis and point 2 the plane, whatever
  // motion the input has undergone.
  EXPECT_LT(shape[0].norm(), 1e-12);
  EXPECT_LT(shape[1].tail<2>().norm(), 1e-12);  // on the first axis
  EXPECT_NEAR(shape[2].z(), 0, 1e-12);          // in the plane of the first two axes
  // Distances are kept.
  const tbl_points cloud = test_cloud();
  EXPECT_NEAR((shape[3] - shape[4]).norm(), (cloud[3] - cloud[4]).norm(), 1e-12);
}

TEST(tbl_rigid_registration_test, FitsARigidObjectSeenInSeveralFrames) {
  const tbl_points cloud = test_cloud();
  tbl_points observed;
  for (int f = 0; f < 4; ++f) {
    const Eigen::Matrix3d R =
        Eigen::AngleAxisd(0.3 * f, Eigen::Vector3d(0.2, 1, 0.1 * f).normalized())
            .toRotationMatrix();
    const tbl_points frame = moved(cloud, R, Eigen::Vector3d(f, 2.0 * f, -1));
    // Observations run frame by frame with the points in the same order: 4 frames of 5 points make
    // 20.
    observed.insert(observed.end(), frame.begin(), frame.end());
  }
  const int n = static_cast<int>(cloud.size());
  tbl_rigid_object_fit fit;
  EXPECT_LT(tbl_fit_rigid_object(observed, n, fit), 1e-9);
  ASSERT_EQ(fit.predicted.size(), observed.size());
  for (size_t i = 0; i < observed.size(); ++i)
    EXPECT_LT((fit.predicted[i] - observed[i]).norm(), 1e-9);
  // The shape's own frame is arbitrary, so a distance is compared instead of coordinates.
  EXPECT_NEAR((fit.shape[0] - fit.shape[4]).norm(), (cloud[0] - cloud[4]).norm(), 1e-9);

  tbl_rigid_object_fit median_fit;
  EXPECT_LT(tbl_fit_rigid_object_median(observed, n, median_fit), 1e-9);

  // An empty list is answered with -1 here, whereas the registration of two empty lists throws.
  EXPECT_EQ(tbl_fit_rigid_object({}, 3, fit), -1);
  // 20 is a multiple of 2, so it is the count of two points per frame that is refused.
  EXPECT_THROW(tbl_fit_rigid_object(observed, 2, fit), tnl_exception);
  EXPECT_THROW(tbl_fit_rigid_object(observed, 3, fit), tnl_exception);  // 20 is no multiple of 3
}

}  // namespace
