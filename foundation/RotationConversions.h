#pragma once
// Rotation conversions for live segment poses, which are kept as three position values and
// three rotation-vector values (the rotation axis times the angle in radians).

#include <array>

class C3Matrix;

// x, y, z, w.
using VQuaternion = std::array<double, 4>;

// The unit quaternion of a 3x3 rotation matrix given row by row (m00, m01, m02, m10, ... m22),
// for a matrix that maps column vectors (v' = M v).
VQuaternion QuaternionFromMatrix(const double matrix[9]);
// The rotation axis times the angle; a rotation of (nearly) nothing gives (x, y, z) unchanged.
std::array<double, 3> RotationVectorFromQuaternion(const VQuaternion& q);
std::array<double, 3> RotationVectorFromMatrix(const double matrix[9]);
// The rotation vector of the rotation a C3Matrix applies to points (p * R): its rotation rows
// are the columns of the column-vector matrix.
std::array<double, 3> RotationVectorFromMatrix(const C3Matrix& matrix);
