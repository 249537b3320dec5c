/*
 * Stateless inline helpers that return new values and leave their operands unchanged, since
 * C3Vector defines no arithmetic of its own.
 */
#pragma once
// Sums, differences and products of plain 3-D vectors.

#include "foundation/C3Vector.h"

namespace c3math {

inline C3Vector Add(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline C3Vector Subtract(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline C3Vector Scaled(const C3Vector& a, double factor) {
  return C3Vector(a.x * factor, a.y * factor, a.z * factor);
}
inline double Dot(const C3Vector& a, const C3Vector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: (1,0,0) and (0,1,0) give (0,0,1), and swapping the operands flips the sign.
inline C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace c3math
