#pragma once
// A plain 3-D point or direction of doubles: marker positions, segment poses, force-plate
// geometry. No unit and no status; VVector adds those.

class C3Vector {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr C3Vector() = default;
  constexpr C3Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr C3Vector(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}

  // x for 0, y for 1, z for any other index: never out of range.
  constexpr double& operator[](int index) { return index == 0 ? x : index == 1 ? y : z; }
  constexpr double operator[](int index) const { return index == 0 ? x : index == 1 ? y : z; }

  // Divides by the length in place. A zero vector is not guarded: its coordinates become NaN.
  void Normalise();
  double Length() const;

  constexpr bool operator==(const C3Vector&) const = default;
};
