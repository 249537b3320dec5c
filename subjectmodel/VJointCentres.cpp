// The joint-centre solvers of the model scaling: homogeneous least-squares systems over the
// pose pairs of two segments, solved by the singular value decomposition. The null vector (the
// right singular vector of the smallest singular value) holds the centres; the system must have
// a one-dimensional null space for them to be determined, which the second-smallest singular
// value tells.

#include <Eigen/Dense>
#include <cmath>

#include "subjectmodel/VKinematicModelScaler.h"

namespace {

// The translation column's scale, which keeps the centres' columns and the translations apart
// in magnitude.
constexpr double kTranslationScale = 1e-12;

using Matrix = Eigen::MatrixXd;

Eigen::Matrix3d RotationOf(const VKinematicModelScaler::SPose& pose) {
  Eigen::Matrix3d r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r(i, j) = pose.r[i][j];
  }
  return r;
}

Eigen::Vector3d TranslationOf(const VKinematicModelScaler::SPose& pose) {
  return {pose.t.x, pose.t.y, pose.t.z};
}

// The null vector of the system, or false when its null space is not one-dimensional: the
// second-smallest singular value must stand out of the largest by the least turn.
bool NullVector(const Matrix& a, Eigen::VectorXd& x) {
  if (a.rows() < a.cols() || !a.allFinite()) return false;
  Eigen::JacobiSVD<Matrix> svd(a, Eigen::ComputeFullV);
  const Eigen::VectorXd& sigma = svd.singularValues();
  const Eigen::Index n = sigma.size();
  if (n < 2 || !(sigma(0) > 0.0)) return false;
  if (sigma(n - 2) < VKinematicModelScaler::kLeastTurn * 1e-3 * sigma(0)) return false;
  x = svd.matrixV().col(a.cols() - 1);
  return x.allFinite();
}

C3Vector ToC3(const Eigen::Vector3d& v) { return C3Vector(v.x(), v.y(), v.z()); }

bool Finite(const C3Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool VKinematicModelScaler::SolvePointCentre(const PoseList& parent, const PoseList& segment,
                                             C3Vector& centre_in_parent,
                                             C3Vector& centre_in_segment) {
  const size_t n = std::min(parent.size(), segment.size());
  if (n < 2) return false;
  Matrix a(static_cast<Eigen::Index>(3 * n), 7);
  for (size_t i = 0; i < n; ++i) {
    const auto row = static_cast<Eigen::Index>(3 * i);
    a.block<3, 3>(row, 0) = RotationOf(parent[i]);
    a.block<3, 3>(row, 3) = -RotationOf(segment[i]);
    a.block<3, 1>(row, 6) =
        (TranslationOf(parent[i]) - TranslationOf(segment[i])) * kTranslationScale;
  }
  Eigen::VectorXd x;
  if (!NullVector(a, x) || x(6) == 0.0) return false;
  x /= x(6);
  x /= kTranslationScale;
  const C3Vector p = ToC3(x.segment<3>(0));
  const C3Vector s = ToC3(x.segment<3>(3));
  if (!Finite(p) || !Finite(s)) return false;
  centre_in_parent = p;
  centre_in_segment = s;
  return true;
}

bool VKinematicModelScaler::SolveHingeCentre(const PoseList& parent, const PoseList& segment,
                                             C3Vector& centre_in_parent,
                                             C3Vector& centre_in_segment) {
  const size_t n = std::min(parent.size(), segment.size());
  if (n < 2) return false;
  // The hinge axis in both frames: R_P a = R_S b at every frame.
  Matrix b(static_cast<Eigen::Index>(3 * n), 6);
  for (size_t i = 0; i < n; ++i) {
    const auto row = static_cast<Eigen::Index>(3 * i);
    b.block<3, 3>(row, 0) = RotationOf(parent[i]);
    b.block<3, 3>(row, 3) = -RotationOf(segment[i]);
  }
  Eigen::VectorXd y;
  if (!NullVector(b, y)) return false;
  Eigen::Vector3d axis_p = y.segment<3>(0);
  Eigen::Vector3d axis_s = y.segment<3>(3);
  if (axis_p.norm() == 0.0 || axis_s.norm() == 0.0) return false;
  axis_p.normalize();
  axis_s.normalize();

  // A basis of the plane normal to each axis (not normalised).
  auto plane = [](const Eigen::Vector3d& axis, Eigen::Vector3d& u0, Eigen::Vector3d& u1) {
    u1 = axis.cross(Eigen::Vector3d(1, 0, 0));
    if (u1.squaredNorm() < 1e-12) u1 = axis.cross(Eigen::Vector3d(0, 1, 0));
    u0 = axis.cross(u1);
  };
  Eigen::Vector3d u0, u1, w0, w1;
  plane(axis_p, u0, u1);
  plane(axis_s, w0, w1);
  Eigen::Matrix<double, 3, 2> u;
  Eigen::Matrix<double, 3, 2> w;
  u << u0, u1;
  w << w0, w1;

  Matrix c(static_cast<Eigen::Index>(3 * n), 5);
  for (size_t i = 0; i < n; ++i) {
    const auto row = static_cast<Eigen::Index>(3 * i);
    c.block<3, 2>(row, 0) = RotationOf(parent[i]) * u;
    c.block<3, 2>(row, 2) = -RotationOf(segment[i]) * w;
    c.block<3, 1>(row, 4) =
        (TranslationOf(parent[i]) - TranslationOf(segment[i])) * kTranslationScale;
  }
  Eigen::VectorXd z;
  if (!NullVector(c, z) || z(4) == 0.0) return false;
  z /= z(4);
  z /= kTranslationScale;
  const C3Vector p = ToC3(z(0) * u0 + z(1) * u1);
  const C3Vector s = ToC3(z(2) * w0 + z(3) * w1);
  if (!Finite(p) || !Finite(s)) return false;
  centre_in_parent = p;
  centre_in_segment = s;
  return true;
}
