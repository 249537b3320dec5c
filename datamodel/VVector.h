#pragma once
// A 3-D point or direction in base units with a unit and a status.

#include <string>

#include "datamodel/VType.h"
#include "foundation/C3Vector.h"

class VVector : public VType, public C3Vector {
 public:
  static const std::string& TypeName();

  VVector() = default;
  VVector(double x, double y, double z, VUnit* unit = nullptr);
  VVector(int x, int y, int z, VUnit* unit = nullptr);
  explicit VVector(const C3Vector& vector, VUnit* unit = nullptr);
  VVector(const VVector&) = default;
  VVector& operator=(const VVector&) = default;
  // The other value's AsVVector.
  explicit VVector(const VType& other);

  const C3Vector& GetVector() const { return *this; }
  void SetVector(const C3Vector& vector) { C3Vector::operator=(vector); }
  bool operator==(const VVector& other) const { return GetVector() == other.GetVector(); }

  // "[%2.3f,%2.3f,%2.3f]" in the unit, "[?,?,?]" unset; then the symbol when asked for.
  static std::string FormatVector(const C3Vector& shown, bool set, const char* unsetText);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // x, y and z in the value's unit; status 3.
  void Parse(VString& source) override;
  void CopyValue(const VType& other) override;
  VString AsVString(bool withUnitSymbol) const override;
  VVector AsVVector() const override;
  // The point without a name (unset and in the default unit, as every converted muscle point).
  VMusclePointType AsVMusclePoint() const override;
  // The vector as the mean of an estimate of unknown covariance (the default one when unset).
  VVectorGaussian AsVVectorGaussian() const override;
  void Assign(const VType& other) override;
  VType& AssignVector(const VVector& vector) override;
  bool IsVector() const override { return true; }
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;
};
