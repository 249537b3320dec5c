/*
 * Finds the rigid motion between matched point lists by a singular value decomposition, and builds
 * on it to recover an object's shape and its pose in each frame. One fit starts from the first
 * frame's shape and alternates between solving poses with the shape held and averaging the shape
 * with the poses held. The other takes a median shape over the frames and solves the poses once.
 * Both finish by storing the predicted points in the result.
 */
#include "foundation/tnl/tbl_rigid_registration.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

#include "foundation/tnl/tnl_exception.h"
#include "foundation/tnl/tnl_svd_fixed.h"

namespace {

// A nudge on the correlation's diagonal, and how far the rotation's third column may stray from
// the cross product of the first two before the result counts as a reflection.
constexpr double kDiagonalNudge = 2.220446049250313e-14;
// For a proper rotation the difference is zero up to rounding; for a reflection the third column
// is the negated cross product, so its length is about 2.
constexpr double kReflectionTolerance = 2.220446049250313e-13;

Eigen::Vector3d centroid(const tbl_points& points) {
  Eigen::Vector3d sum = Eigen::Vector3d::Zero();
  for (const auto& p : points) sum += p;
  return sum / static_cast<double>(points.size());
}

// Row-major, so element (1, 2) lands at index 5; from_rows must use the same layout.
tnl_svd_fixed::matrix to_rows(const Eigen::Matrix3d& m) {
  tnl_svd_fixed::matrix out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[static_cast<size_t>(r * 3 + c)] = m(r, c);
  return out;
}

Eigen::Matrix3d from_rows(const tnl_svd_fixed::matrix& m) {
  Eigen::Matrix3d out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = m[static_cast<size_t>(r * 3 + c)];
  return out;
}

// The quaternion (in the groups' convention) of a rotation matrix.
tbl_quaternion quaternion_of(const Eigen::Matrix3d& R) {
  const Eigen::AngleAxisd aa(R);
  return tbl_quaternion_from_rotation_vector(aa.angle() * aa.axis());
}

// Poses of `shape` in each frame of `observed`; returns the root-mean-square residual.
double fit_poses(const tbl_points& shape, const tbl_points& observed, int n,
                 tbl_rigid_object_fit& out) {
  const size_t frames = observed.size() / static_cast<size_t>(n);
  out.rotations.assign(frames, {});
  out.translations.assign(frames, Eigen::Vector3d::Zero());
  double squares = 0;
  for (size_t f = 0; f < frames; ++f) {
    const tbl_points frame(observed.begin() + static_cast<long>(f * n),
                           observed.begin() + static_cast<long>((f + 1) * n));
    tbl_rigid_transform pose;
    const double rms = tbl_rigid_registration(shape, frame, pose);
    // Turns the frame's root mean square back into a sum of squares so that frames pool correctly.
    // With n = 4 and residuals 0.5 and 1, the sums 1 and 4 give sqrt(5 / 8), about 0.79, not the
    // plain mean 0.75.
    squares += rms * rms * n;
    out.rotations[f] = quaternion_of(pose.rotation);
    out.translations[f] = pose.translation;
  }
  return std::sqrt(squares / static_cast<double>(observed.size()));
}

// Each point of the shape becomes the mean of its observations mapped back into the object.
void update_shape(const tbl_points& observed, int n, tbl_rigid_object_fit& fit) {
  const size_t frames = fit.rotations.size();
  for (int k = 0; k < n; ++k) {
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    for (size_t f = 0; f < frames; ++f) {
      const Eigen::Matrix3d R = tbl_rotation_matrix(fit.rotations[f]);
      // The transpose undoes the rotation. With the poses held, the mean of these back-mapped
      // points is the least-squares best position for the point.
      sum += R.transpose() * (observed[f * n + static_cast<size_t>(k)] - fit.translations[f]);
    }
    fit.shape[static_cast<size_t>(k)] = sum / static_cast<double>(frames);
  }
}

// Measures the residual through the stored quaternions and replaces any earlier predictions. The
// list must not be empty, which both callers ensure.
double predict(const tbl_points& observed, int n, tbl_rigid_object_fit& fit) {
  fit.predicted.clear();
  double squares = 0;
  for (size_t f = 0; f < fit.rotations.size(); ++f) {
    const Eigen::Matrix3d R = tbl_rotation_matrix(fit.rotations[f]);
    for (int k = 0; k < n; ++k) {
      const Eigen::Vector3d p = R * fit.shape[static_cast<size_t>(k)] + fit.translations[f];
      squares += (p - observed[f * n + static_cast<size_t>(k)]).squaredNorm();
      fit.predicted.push_back(p);
    }
  }
  return std::sqrt(squares / static_cast<double>(observed.size()));
}

void check_frames(const tbl_points& observed, int n) {
  // Testing n first keeps zero and negative values away from the remainder. An empty list passes
  // here and is handled by the callers.
  if (n < 3 || observed.size() % static_cast<size_t>(n) != 0) throw tnl_exception();
}

// Sorts its own copy, so the caller's values keep their order. An even count averages the middle
// two: 1, 2, 4, 9 gives 3. At least one value is required.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t m = values.size() / 2;
  return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

}  // namespace

double tbl_rigid_registration(const tbl_points& from, const tbl_points& to,
                              tbl_rigid_transform& out) {
  if (from.size() != to.size() || from.empty()) throw tnl_exception();
  const Eigen::Vector3d ca = centroid(from);
  const Eigen::Vector3d cb = centroid(to);
  Eigen::Matrix3d H = Eigen::Matrix3d::Zero();
  // With `to` on the left, U * V^T turns `from` towards `to`; swapping the factors would give the
  // inverse rotation.
  for (size_t i = 0; i < from.size(); ++i) H += (to[i] - cb) * (from[i] - ca).transpose();
  // Keeps the matrix from being all zero when the points coincide, as with a single pair; the
  // rotation then comes out as the identity.
  H.diagonal().array() += kDiagonalNudge;

  const tnl_svd_fixed svd(to_rows(H), true, true, 0.0);
  // Thrown before anything is written to `out`, so a failed decomposition leaves the caller's
  // transform as it was.
  if (!svd.valid()) throw tnl_exception();
  const Eigen::Matrix3d U = from_rows(svd.U());
  Eigen::Matrix3d V = from_rows(svd.V());
  Eigen::Matrix3d R = U * V.transpose();
  if ((R.col(0).cross(R.col(1)) - R.col(2)).norm() > kReflectionTolerance) {
    V.col(2) = -V.col(2);  // a reflection: flip the direction of the smallest singular value
    R = U * V.transpose();
  }
  out.rotation = R;
  // Carries the centroid of `from` exactly onto that of `to`, which is the best translation for
  // any given rotation.
  out.translation = cb - R * ca;
  // The limit is absolute, so the flag depends on the units: doubling all coordinates multiplies
  // this product by about 16.
  out.large_correlation = svd.W(0) * svd.W(1) > 1;

  double squares = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    squares += (R * from[i] + out.translation - to[i]).squaredNorm();
  }
  return std::sqrt(squares / static_cast<double>(from.size()));
}

tbl_points tbl_initial_shape(const tbl_points& frame) {
  if (frame.size() < 3) throw tnl_exception();
  const Eigen::Vector3d e1 = frame[1] - frame[0];
  const Eigen::Vector3d e2 = frame[2] - frame[0];
  Eigen::Matrix3d axes;  // rows: the object's axes in frame coordinates
  axes.row(0) = e1.normalized();
  // The double cross product lies in the plane of the three points but points away from e2, so
  // point 2 gets a negative second coordinate. With e1 = (2, 0, 0) and e2 = (1, 1, 0) the axis is
  // (0, -1, 0) and point 2 becomes (1, -1, 0).
  axes.row(1) = e1.cross(e1.cross(e2)).normalized();
  axes.row(2) = axes.row(0).cross(axes.row(1));
  tbl_points shape;
  shape.reserve(frame.size());
  for (const auto& p : frame) shape.push_back(axes * (p - frame[0]));
  return shape;
}

double tbl_fit_rigid_object(const tbl_points& observed, int n, tbl_rigid_object_fit& out) {
  check_frames(observed, n);
  // After the check the length is a multiple of n, so only an empty list gets here; `out` is left
  // untouched.
  if (observed.size() < static_cast<size_t>(n)) return -1;
  out.shape = tbl_initial_shape(tbl_points(observed.begin(), observed.begin() + n));
  // The shape is passed by reference out of the same object being filled, which works because
  // fit_poses writes only the rotations and translations.
  double rms = fit_poses(out.shape, observed, n, out);
  for (int i = 0; i < 5; ++i) {
    update_shape(observed, n, out);
    // Poses are solved again after each shape update, so the returned residual and the predictions
    // belong to the final shape.
    rms = fit_poses(out.shape, observed, n, out);
  }
  predict(observed, n, out);
  return rms;
}

double tbl_fit_rigid_object_median(const tbl_points& observed, int n, tbl_rigid_object_fit& out) {
  check_frames(observed, n);
  if (observed.size() < static_cast<size_t>(n)) return -1;
  const size_t frames = observed.size() / static_cast<size_t>(n);
  // Each frame's shape is expressed in the object's own axes, which removes the pose and makes
  // coordinates comparable across frames.
  std::vector<tbl_points> shapes;
  for (size_t f = 0; f < frames; ++f) {
    shapes.push_back(
        tbl_initial_shape(tbl_points(observed.begin() + static_cast<long>(f * n),
                                     observed.begin() + static_cast<long>((f + 1) * n))));
  }
  out.shape.assign(static_cast<size_t>(n), Eigen::Vector3d::Zero());
  std::vector<double> values(frames);
  for (int k = 0; k < n; ++k) {
    for (int c = 0; c < 3; ++c) {
      for (size_t f = 0; f < frames; ++f) values[f] = shapes[f][static_cast<size_t>(k)](c);
      // Taken per coordinate, so a minority of badly observed frames has limited pull, but the
      // resulting point need not equal that of any single frame.
      out.shape[static_cast<size_t>(k)](c) = median(values);
    }
  }
  fit_poses(out.shape, observed, n, out);
  return predict(observed, n, out);
}
