/*
 * Inverts an affine matrix by dividing the cofactors of its upper 3-by-3 part by the determinant,
 * then working out the translation.
 */
#include "platform/rm3d/Math3d.h"

namespace plat::rm3d {

Matrix4 Matrix4::inverted_affine() const {
  const float a = m[0][0], b = m[0][1], c = m[0][2];
  const float d = m[1][0], e = m[1][1], f = m[1][2];
  const float g = m[2][0], h = m[2][1], i = m[2][2];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (det == 0.0f || !std::isfinite(det)) return identity();
  const float k = 1.0f / det;
  Matrix4 r;
  r.m[0][0] = (e * i - f * h) * k;
  r.m[0][1] = (c * h - b * i) * k;
  r.m[0][2] = (b * f - c * e) * k;
  r.m[1][0] = (f * g - d * i) * k;
  r.m[1][1] = (a * i - c * g) * k;
  r.m[1][2] = (c * d - a * f) * k;
  r.m[2][0] = (d * h - e * g) * k;
  r.m[2][1] = (b * g - a * h) * k;
  r.m[2][2] = (a * e - b * d) * k;
  const Vec3 t{m[3][0], m[3][1], m[3][2]};
  // The inverse must take t back to the origin: for scale 2 and t = (2, 0, 0) the inverse scale is
  // 0.5, giving a translation of (-1, 0, 0).
  const Vec3 it = r.direction(t) * -1.0f;
  r.m[3][0] = it.x;
  r.m[3][1] = it.y;
  r.m[3][2] = it.z;
  return r;
}

}  // namespace plat::rm3d
