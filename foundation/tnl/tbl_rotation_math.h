#pragma once
// The rotation formulas on any scalar type, so that the parameter groups get exact derivatives by
// forward differentiation of the very code that predicts. Internal to the numerics library.

#include <Eigen/Core>
#include <cmath>
#include <unsupported/Eigen/AutoDiff>

#include "foundation/tnl/tbl_rotation.h"

namespace tbl_math {

inline double value_of(double v) { return v; }
template <class D>
double value_of(const Eigen::AutoDiffScalar<D>& v) {
  return v.value();
}

template <class T>
struct quat {
  T x, y, z, w;
};

template <class T>
using vec3 = Eigen::Matrix<T, 3, 1>;
template <class T>
using mat3 = Eigen::Matrix<T, 3, 3>;

template <class T>
quat<T> lift(const tbl_quaternion& q) {
  return {T(q.x), T(q.y), T(q.z), T(q.w)};
}

// (-s * r, cos(a/2)) with s = sin(a/2)/a, a = |r|; below half-angles of 1e-8 s is 0.5 and the
// cosine its second-order form, which rounds to the same double and stays differentiable at 0.
template <class T>
quat<T> from_rotation_vector(const vec3<T>& r) {
  using std::cos;
  using std::sin;
  using std::sqrt;
  const T a2 = r.squaredNorm();
  T s, w;
  if (std::sqrt(value_of(a2)) / 2 > 1e-8) {
    const T a = sqrt(a2);
    s = sin(a / 2) / a;
    w = cos(a / 2);
  } else {
    s = T(0.5);
    w = T(1) - a2 / T(8);
  }
  return {-s * r(0), -s * r(1), -s * r(2), w};
}

template <class T>
quat<T> product(const quat<T>& p, const quat<T>& q) {
  return {
      p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

template <class T>
mat3<T> rotation(const quat<T>& q) {
  const T &x = q.x, &y = q.y, &z = q.z, &w = q.w;
  mat3<T> R;
  R << w * w + x * x - y * y - z * z, T(2) * (x * y + w * z), T(2) * (x * z - w * y),
      T(2) * (x * y - w * z), w * w - x * x + y * y - z * z, T(2) * (y * z + w * x),
      T(2) * (x * z + w * y), T(2) * (y * z - w * x), w * w - x * x - y * y + z * z;
  return R;
}

}  // namespace tbl_math
