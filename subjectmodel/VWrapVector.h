/*
 * A plain value type whose operators return new vectors and leave their operands alone, += and the
 * writable index apart. Length and Normalised build on Dot, so rounding behaves alike in all
 * three.
 */
#pragma once
// The three-double point and direction of the wrapping geometry, with the few operations the
// wrap objects and the path solver use.

#include <cmath>

struct VWrapVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr VWrapVector() = default;
  constexpr VWrapVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  // Indexes are not checked: anything but 0 or 1 means z.
  constexpr double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

  constexpr VWrapVector operator+(const VWrapVector& o) const {
    return {x + o.x, y + o.y, z + o.z};
  }
  constexpr VWrapVector operator-(const VWrapVector& o) const {
    return {x - o.x, y - o.y, z - o.z};
  }
  constexpr VWrapVector operator-() const { return {-x, -y, -z}; }
  constexpr VWrapVector operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr VWrapVector operator/(double s) const { return {x / s, y / s, z / s}; }
  VWrapVector& operator+=(const VWrapVector& o) { return *this = *this + o; }
  // Compares the components exactly, without a tolerance, so computed points seldom suit it.
  constexpr bool operator==(const VWrapVector&) const = default;

  constexpr double Dot(const VWrapVector& o) const { return x * o.x + y * o.y + z * o.z; }
  // Right-handed: x cross y gives z. Swapping the operands flips the sign, which the wraps rely on
  // to tell the two ways round.
  constexpr VWrapVector Cross(const VWrapVector& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr double SquaredLength() const { return Dot(*this); }
  double Length() const { return std::sqrt(SquaredLength()); }
  // The unit vector; a zero vector stays zero.
  VWrapVector Normalised() const {
    // The test avoids a division by zero; callers that need a direction must check for the zero
    // result.
    const double length = Length();
    return length > 0.0 ? *this / length : *this;
  }
};

inline constexpr VWrapVector operator*(double s, const VWrapVector& v) { return v * s; }
