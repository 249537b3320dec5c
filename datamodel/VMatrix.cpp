/*
 * Gives the rigid transform its value-type behaviour: parsing, text, assignment and streaming. The
 * class is both a VType and a C3Matrix, so the methods that touch single numbers first bind a
 * C3Matrix reference to the object and index rows through that.
 */
#include "datamodel/VMatrix.h"

#include <cstdio>

#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"

const std::string& VMatrix::TypeName() {
  static const std::string name = "matrix";
  return name;
}

VMatrix::VMatrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2,
                 const C3Vector& translation)
    : VType(nullptr, kStatusSet), C3Matrix(row0, row1, row2, translation) {}

VMatrix::VMatrix(const C3Matrix& matrix, VUnit* unit) : VType(unit, kStatusSet), C3Matrix(matrix) {}

VMatrix::VMatrix(const VType& other) : VMatrix() { AssignMatrix(other.AsVMatrix()); }

std::unique_ptr<VType> VMatrix::Clone() const { return std::make_unique<VMatrix>(*this); }

void VMatrix::Parse(VString& source) {
  C3Matrix& m = *this;
  for (int row = 0; row < 3; ++row) {
    for (int axis = 0; axis < 3; ++axis) m[row][axis] = source.ExtractDouble();
  }
  // The source supplies only the nine rotation numbers, so a translation left from an earlier
  // value has to be cleared.
  m.Translation() = C3Vector();
  SetUnit(nullptr);
  SetStatus(kStatusSet);
}

void VMatrix::CopyValue(const VType& other) {
  // A value of another type is ignored here, whereas Assign converts it; a matching one brings its
  // unit and status along.
  if (const auto* matrix = dynamic_cast<const VMatrix*>(&other)) *this = *matrix;
}

VString VMatrix::AsVString(bool) const {
  const C3Matrix& m = *this;
  std::string text;
  // Large enough for extreme values: a double can print 309 digits before the point, so four of
  // them with signs, decimals and separators stay below 1300 characters.
  char line[1600];
  for (int k = 0; k < 3; ++k) {
    // The row index runs across the line, which transposes the stored form: no rotation with
    // translation (5, 6, 7) starts with "[1.000, 0.000, 0.000, 5.000]".
    std::snprintf(line, sizeof line, "[%2.3f, %2.3f, %2.3f, %2.3f]\n", m[0][k], m[1][k], m[2][k],
                  m[3][k]);
    text += line;
  }
  // The homogeneous row of the 4x4 form.
  std::snprintf(line, sizeof line, "[%2.3f, %2.3f, %2.3f, %2.3f]\n", 0.0, 0.0, 0.0, 1.0);
  text += line;
  return VString(text);
}

VMatrix VMatrix::AsVMatrix() const { return *this; }

void VMatrix::Assign(const VType& other) { AssignMatrix(other.AsVMatrix()); }

VType& VMatrix::AssignMatrix(const VMatrix& matrix) {
  *this = matrix;
  return *this;
}

void VMatrix::WriteValue(VObjectStreamer& stream) const {
  const C3Matrix& m = *this;
  // Twelve doubles, row by row with the translation last; ReadValue relies on exactly this order.
  for (int row = 0; row < 4; ++row) {
    for (int axis = 0; axis < 3; ++axis) stream.WriteDouble(m[row][axis]);
  }
}

void VMatrix::ReadValue(VObjectStreamer& stream) {
  C3Matrix& m = *this;
  for (int row = 0; row < 4; ++row) {
    for (int axis = 0; axis < 3; ++axis) stream.ReadDouble(m[row][axis]);
  }
}
