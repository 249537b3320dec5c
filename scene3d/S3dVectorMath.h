#pragma once
// The few vector operations the scene library's mesh builders share, on C3Vector in the system's
// coordinates.

#include <cmath>

#include "foundation/C3Vector.h"

namespace s3d {

inline C3Vector Add(const C3Vector& a, const C3Vector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline C3Vector Sub(const C3Vector& a, const C3Vector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline C3Vector Mul(const C3Vector& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(const C3Vector& a, const C3Vector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const C3Vector& a) { return std::sqrt(Dot(a, a)); }
// The vector at length 1; a zero vector stays zero (never NaN).
inline C3Vector Normalised(const C3Vector& a) {
  const double length = Length(a);
  return length > 0.0 ? Mul(a, 1.0 / length) : a;
}

}  // namespace s3d
