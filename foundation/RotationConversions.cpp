/*
 * Converts rotations from matrix to unit quaternion to rotation vector. The matrix overloads chain
 * the two steps, and the C3Matrix one first rearranges its values into the row-by-row,
 * column-vector layout the others expect.
 */
#include "foundation/RotationConversions.h"

#include <cmath>

#include "foundation/C3Matrix.h"

VQuaternion QuaternionFromMatrix(const double matrix[9]) {
  const auto m = [matrix](int row, int column) { return matrix[3 * row + column]; };
  VQuaternion q{};
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0);
    q[3] = s / 2.0;
    q[0] = (m(2, 1) - m(1, 2)) * 0.5 / s;
    q[1] = (m(0, 2) - m(2, 0)) * 0.5 / s;
    q[2] = (m(1, 0) - m(0, 1)) * 0.5 / s;
  } else {
    // With no positive trace, w may be near zero and unfit as a divisor, so the largest diagonal
    // element is used. For a half turn about x, diagonal (1, -1, -1), i is 0, s is 2 and q is (1,
    // 0, 0, 0).
    int i = m(0, 0) < m(1, 1) ? 1 : 0;
    if (m(2, 2) > m(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0);
    q[i] = s / 2.0;
    q[3] = (m(k, j) - m(j, k)) * 0.5 / s;
    q[j] = (m(i, j) + m(j, i)) * 0.5 / s;
    q[k] = (m(i, k) + m(k, i)) * 0.5 / s;
  }
  // Takes out the length error that a slightly inexact matrix brings in.
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) c /= length;
  return q;
}

std::array<double, 3> RotationVectorFromQuaternion(const VQuaternion& q) {
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  // Avoids dividing by a length of zero.
  if (n < 2.220446049250313e-15) return {q[0], q[1], q[2]};
  // A quarter turn about z has n and w both near 0.7071, so atan2 gives pi/4 and the angle is
  // pi/2.
  const double factor = 2.0 * std::atan2(n, q[3]) / n;
  return {q[0] * factor, q[1] * factor, q[2] * factor};
}

std::array<double, 3> RotationVectorFromMatrix(const double matrix[9]) {
  return RotationVectorFromQuaternion(QuaternionFromMatrix(matrix));
}

std::array<double, 3> RotationVectorFromMatrix(const C3Matrix& matrix) {
  double columns[9];
  for (int row = 0; row < 3; ++row) {
    // Writes the transpose: row r of the C3Matrix becomes column r.
    for (int column = 0; column < 3; ++column) columns[3 * column + row] = matrix[row][column];
  }
  return RotationVectorFromMatrix(columns);
}
