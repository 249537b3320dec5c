#pragma once
// The retained scene's geometry: single-precision points and 4-by-4 matrices in the scene's own
// space, which is left-handed with y up (the system's z-up coordinates are exchanged into it by
// the scene library). Row vectors: a point p maps to p * M, the translation is the fourth row.

#include <cmath>
#include <cstdint>

namespace plat::rm3d {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
  constexpr bool operator==(const Vec3&) const = default;
};

constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vec3& v) { return std::sqrt(dot(v, v)); }
// The vector scaled to length 1; a zero vector stays zero.
inline Vec3 normalised(const Vec3& v) {
  const float len = length(v);
  return len > 0.0f ? v * (1.0f / len) : v;
}

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4 identity() { return {}; }
  bool operator==(const Matrix4&) const = default;

  // This transform followed by `after`.
  Matrix4 then(const Matrix4& after) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m[i][k] * after.m[k][j];
        r.m[i][j] = s;
      }
    }
    return r;
  }
  Vec3 point(const Vec3& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
  Vec3 direction(const Vec3& d) const {
    return {d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0],
            d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
            d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]};
  }
  // The inverse of an affine transform (fourth column 0, 0, 0, 1); the identity when singular.
  Matrix4 inverted_affine() const;
};

// A colour as the scene takes it packed: alpha, red, green, blue from the top byte down.
using Argb = uint32_t;

constexpr Argb argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) |
         b;
}

// A colour as unit fractions per channel (lights, materials, shading).
struct ColorF {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;

  static constexpr ColorF of(Argb c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
            static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f};
  }
  constexpr ColorF operator+(const ColorF& o) const { return {r + o.r, g + o.g, b + o.b}; }
  constexpr ColorF operator*(const ColorF& o) const { return {r * o.r, g * o.g, b * o.b}; }
  constexpr ColorF operator*(float k) const { return {r * k, g * k, b * k}; }
  constexpr bool operator==(const ColorF&) const = default;
};

}  // namespace plat::rm3d
