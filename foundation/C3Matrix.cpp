/*
 * Implements a 3D affine transform held as four rows: three for the linear part and a fourth for
 * the translation. Points are row vectors, so each input coordinate weights one row and the fourth
 * row is added last. Multiply and the rotations append a step after the current transform, while
 * the scalings act on the input side, before it. Rotation about a free axis is built as a matrix
 * and passed to Multiply, which uses Transform to carry the translation.
 */
#include "foundation/C3Matrix.h"

#include <cmath>
#include <utility>

C3Matrix::C3Matrix() { SetIdentity(); }

C3Matrix::C3Matrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2,
                   const C3Vector& translation)
    : m_rows{row0, row1, row2, translation} {}

C3Matrix::C3Matrix(double angle, const C3Vector& axis) {
  SetZero();
  // Rotate multiplies into the current contents, so they must be the identity for the result to be
  // the rotation alone.
  SetIdentity();
  Rotate(angle, axis);
}

void C3Matrix::SetZero() {
  for (auto& row : m_rows) row = C3Vector();
}

void C3Matrix::SetIdentity() {
  m_rows[0] = C3Vector(1.0, 0.0, 0.0);
  m_rows[1] = C3Vector(0.0, 1.0, 0.0);
  m_rows[2] = C3Vector(0.0, 0.0, 1.0);
  m_rows[3] = C3Vector(0.0, 0.0, 0.0);
}

bool C3Matrix::IsIdentity() const { return *this == C3Matrix(); }

void C3Matrix::Transform(C3Vector& p) const {
  // The copy keeps all three inputs intact while p is overwritten one coordinate at a time.
  const C3Vector in = p;
  for (int c = 0; c < 3; ++c) {
    p[c] = in.x * m_rows[0][c] + in.y * m_rows[1][c] + in.z * m_rows[2][c] + m_rows[3][c];
  }
}

void C3Matrix::Multiply(const C3Matrix& other) {
  // Built apart from both operands, so other may be this same matrix.
  C3Matrix out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m_rows[r][c] = m_rows[r].x * other.m_rows[0][c] + m_rows[r].y * other.m_rows[1][c] +
                         m_rows[r].z * other.m_rows[2][c];
    }
  }
  // The translation is a point already moved by this matrix, so it takes the whole of other,
  // including its translation.
  C3Vector t = m_rows[3];
  other.Transform(t);
  out.m_rows[3] = t;
  *this = out;
}

// The right operand acts first: a * b moves a point by b, then by a, the reverse of a.Multiply(b).
C3Matrix C3Matrix::operator*(const C3Matrix& other) const {
  C3Matrix out = other;
  out.Multiply(*this);
  return out;
}

C3Matrix C3Matrix::operator+(const C3Matrix& other) const {
  C3Matrix out = *this;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) out.m_rows[r][c] += other.m_rows[r][c];
  }
  return out;
}

C3Matrix C3Matrix::operator-(const C3Matrix& other) const {
  C3Matrix out = *this;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) out.m_rows[r][c] -= other.m_rows[r][c];
  }
  return out;
}

void C3Matrix::RotateX(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The translation row turns too, so the rotation is about the origin, not about the translated
  // position.
  for (auto& row : m_rows) {
    const double y = row.y, z = row.z;
    row.y = y * c - z * s;
    row.z = y * s + z * c;
  }
}

void C3Matrix::RotateY(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& row : m_rows) {
    const double x = row.x, z = row.z;
    row.x = x * c + z * s;
    row.z = z * c - x * s;
  }
}

void C3Matrix::RotateZ(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& row : m_rows) {
    const double x = row.x, y = row.y;
    // A quarter turn takes (1, 0, 0) to (0, 1, 0).
    row.x = x * c - y * s;
    row.y = x * s + y * c;
  }
}

void C3Matrix::Rotate(double angle, const C3Vector& axis) {
  C3Vector n = axis;
  n.Normalise();
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const C3Matrix rotation(
      C3Vector(c + k * n.x * n.x, k * n.x * n.y + s * n.z, k * n.x * n.z - s * n.y),
      C3Vector(k * n.x * n.y - s * n.z, c + k * n.y * n.y, k * n.y * n.z + s * n.x),
      C3Vector(k * n.x * n.z + s * n.y, k * n.y * n.z - s * n.x, c + k * n.z * n.z),
      C3Vector(0.0, 0.0, 0.0));
  Multiply(rotation);
}

void C3Matrix::Scale(double factor) {
  // The translation row is left out, so the offset keeps its length.
  for (int r = 0; r < 3; ++r) {
    m_rows[r].x *= factor;
    m_rows[r].y *= factor;
    m_rows[r].z *= factor;
  }
}

void C3Matrix::ScaleRows(const C3Vector& v) {
  for (int r = 0; r < 3; ++r) {
    m_rows[r].x *= v[r];
    m_rows[r].y *= v[r];
    m_rows[r].z *= v[r];
  }
}

double C3Matrix::Determinant() const {
  const C3Vector* R = m_rows;
  return R[0].x * (R[1].y * R[2].z - R[1].z * R[2].y) -
         R[1].x * (R[0].y * R[2].z - R[0].z * R[2].y) +
         R[2].x * (R[0].y * R[1].z - R[0].z * R[1].y);
}

bool C3Matrix::Invert() {
  const double det = Determinant();
  // The limit is absolute: a uniform scale of 0.005 has determinant 1.25e-7 and is refused,
  // leaving the matrix unchanged.
  if (!(std::fabs(det) >= 1e-6)) return false;  // also refuses NaN
  const C3Vector* R = m_rows;
  C3Matrix inv;
  // Inverse = adjugate / det; adjugate[i][j] = cofactor[j][i].
  inv.m_rows[0] =
      C3Vector((R[1].y * R[2].z - R[1].z * R[2].y) / det, (R[0].z * R[2].y - R[0].y * R[2].z) / det,
               (R[0].y * R[1].z - R[0].z * R[1].y) / det);
  inv.m_rows[1] =
      C3Vector((R[1].z * R[2].x - R[1].x * R[2].z) / det, (R[0].x * R[2].z - R[0].z * R[2].x) / det,
               (R[0].z * R[1].x - R[0].x * R[1].z) / det);
  inv.m_rows[2] =
      C3Vector((R[1].x * R[2].y - R[1].y * R[2].x) / det, (R[0].y * R[2].x - R[0].x * R[2].y) / det,
               (R[0].x * R[1].y - R[0].y * R[1].x) / det);
  C3Vector t = m_rows[3];
  inv.m_rows[3] = C3Vector(0.0, 0.0, 0.0);
  inv.Transform(t);
  // Undoing p * M + t needs -t times the inverse linear part; a pure shift of (5, 0, 0) gives (-5,
  // 0, 0).
  inv.m_rows[3] = C3Vector(-t.x, -t.y, -t.z);
  *this = inv;
  return true;
}

// Swaps only the linear part and keeps the translation, so even for a pure rotation this equals
// Invert only when the translation is zero.
void C3Matrix::Transpose() {
  std::swap(m_rows[0].y, m_rows[1].x);
  std::swap(m_rows[0].z, m_rows[2].x);
  std::swap(m_rows[1].z, m_rows[2].y);
}
