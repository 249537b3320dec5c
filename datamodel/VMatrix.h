#pragma once
// A rigid transform (rotation rows 0 to 2 and the translation row) with a unit and a status.
// Its text and its parsing take the twelve numbers as they are, without the unit.

#include <string>

#include "datamodel/VType.h"
#include "foundation/C3Matrix.h"

class VMatrix : public VType, public C3Matrix {
 public:
  static const std::string& TypeName();

  // The identity, unset.
  VMatrix() = default;
  // Rotation rows 0 to 2 and the translation row; default unit, status 3.
  VMatrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2,
          const C3Vector& translation);
  explicit VMatrix(const C3Matrix& matrix, VUnit* unit = nullptr);
  VMatrix(const VMatrix&) = default;
  VMatrix& operator=(const VMatrix&) = default;
  // The other value's AsVMatrix.
  explicit VMatrix(const VType& other);

  const C3Matrix& GetMatrix() const { return *this; }
  void SetMatrix(const C3Matrix& matrix) { C3Matrix::operator=(matrix); }
  bool operator==(const VMatrix& other) const { return GetMatrix() == other.GetMatrix(); }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // Nine numbers, rotation rows 0 to 2, unconverted; zero translation, default unit, status 3.
  void Parse(VString& source) override;
  void CopyValue(const VType& other) override;
  // Four lines "[a, b, c, d]": line k holds coordinate k of the three rotation rows and the
  // translation (the transform as a 4x4 matrix on column vectors); the last is "[0, 0, 0, 1]".
  VString AsVString(bool withUnitSymbol) const override;
  VMatrix AsVMatrix() const override;
  void Assign(const VType& other) override;
  VType& AssignMatrix(const VMatrix& matrix) override;
  bool IsMatrix() const override { return true; }
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;
};
