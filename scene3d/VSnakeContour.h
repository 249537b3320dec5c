#pragma once
// The cross-section a generated tube carries along its path: N points on a circle of the current
// radius, with their outward directions. Point k lies at angle -k x 6.283185307 / N, so the
// first point lies on the frame's second row and the next one turns towards the negative third
// row.
//
// User-interface thread only.

#include <array>
#include <cmath>

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"

template <int N>
class VSnakeContour {
 public:
  virtual ~VSnakeContour() = default;
  // Maps the contour into the frame (row 0 the tube's direction, rows 1 and 2 the cross axes,
  // row 3 the ring's centre).
  virtual void Transform(const C3Matrix& frame, std::array<C3Vector, N>& points,
                         std::array<C3Vector, N>& normals) const = 0;
  virtual void SetRadius(double radius) = 0;
};

template <int N>
class VSnakeContourCircle : public VSnakeContour<N> {
 public:
  explicit VSnakeContourCircle(double radius) { SetRadius(radius); }

  void Transform(const C3Matrix& frame, std::array<C3Vector, N>& points,
                 std::array<C3Vector, N>& normals) const override {
    const C3Vector &a = frame[1], &b = frame[2], &centre = frame[3];
    for (int k = 0; k < N; ++k) {
      const C3Vector &p = points_[k], &d = directions_[k];
      points[k] = {p.x * a.x + p.y * b.x + centre.x, p.x * a.y + p.y * b.y + centre.y,
                   p.x * a.z + p.y * b.z + centre.z};
      normals[k] = {d.x * a.x + d.y * b.x, d.x * a.y + d.y * b.y, d.x * a.z + d.y * b.z};
    }
  }

  void SetRadius(double radius) override {
    radius_ = radius;
    const double step = 6.283185307 / N;
    for (int k = 0; k < N; ++k) {
      const double angle = -k * step;
      directions_[k] = {std::cos(angle), std::sin(angle), 0.0};
      points_[k] = {radius * std::cos(angle), radius * std::sin(angle), 0.0};
    }
  }

  double GetRadius() const { return radius_; }
  const std::array<C3Vector, N>& GetPoints() const { return points_; }

 private:
  double radius_ = 0.0;
  std::array<C3Vector, N> points_{};
  std::array<C3Vector, N> directions_{};
};
