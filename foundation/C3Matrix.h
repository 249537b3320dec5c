#pragma once
// A rigid transform of twelve doubles in four rows of three: rotation rows 0 to 2 and the
// translation row 3. Row vectors: a point p maps to p * R + t, so rotation row i is the image of
// the i-th unit axis and the translation row the image of the origin.

#include "foundation/C3Vector.h"

class C3Matrix {
 public:
  // The identity.
  C3Matrix();
  C3Matrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2,
           const C3Vector& translation);
  // A pure rotation of `angle` radians about `axis`.
  C3Matrix(double angle, const C3Vector& axis);

  C3Vector& operator[](int row) { return m_rows[row < 0 ? 0 : row > 3 ? 3 : row]; }
  const C3Vector& operator[](int row) const { return m_rows[row < 0 ? 0 : row > 3 ? 3 : row]; }
  C3Vector& Translation() { return m_rows[3]; }
  const C3Vector& Translation() const { return m_rows[3]; }

  void SetZero();
  void SetIdentity();
  // True only for the exact identity: unit rotation rows and a zero translation. Callers skip
  // inverting or applying a transform that answers true, so nothing else may answer true.
  bool IsIdentity() const;

  // p := p * R + t.
  void Transform(C3Vector& point) const;
  // This transform followed by `other`: R := R * R_other, t := t * R_other + t_other.
  void Multiply(const C3Matrix& other);
  // `other` followed by this transform; both operands unchanged.
  C3Matrix operator*(const C3Matrix& other) const;
  C3Matrix operator+(const C3Matrix& other) const;
  C3Matrix operator-(const C3Matrix& other) const;

  // Rotate all four rows, translation included, about a world axis (the rotation comes after
  // this transform).
  void RotateX(double angle);
  void RotateY(double angle);
  void RotateZ(double angle);
  // Multiplies by the rotation of `angle` about the normalised axis (a zero axis gives NaN).
  void Rotate(double angle, const C3Vector& axis);

  // Multiplies the nine rotation elements; the translation is unchanged.
  void Scale(double factor);
  // Multiplies rotation row 0 by v.x, row 1 by v.y, row 2 by v.z.
  void ScaleRows(const C3Vector& v);

  double Determinant() const;
  // Inverts in place; false and unchanged when |det| < 1e-6 or the determinant is not a number.
  bool Invert();
  // Transposes the rotation part; the translation is unchanged.
  void Transpose();

  bool operator==(const C3Matrix&) const = default;

 private:
  C3Vector m_rows[4];
};
