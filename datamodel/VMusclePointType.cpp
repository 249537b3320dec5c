/*
 * Holds three base-unit coordinates and a name, and moves them between text, streams and other
 * value types. Copy construction drops unit and status, so Assign and the converting constructor
 * take only the point out of a temporary. ReadPoint must take the fields in the order WritePoint
 * puts them, for single values and array elements alike.
 */
#include "datamodel/VMusclePointType.h"

#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"

const std::string& VMusclePointType::TypeName() {
  static const std::string name = "musclepoint";
  return name;
}

VMusclePointType::VMusclePointType(const VVector& vector, std::string name)
    : VType(vector.GetUnit(), kStatusSet), C3Vector(vector.GetVector()), name_(std::move(name)) {}

// The coordinates are stored as given, with no conversion by the unit, so callers pass base units
// even when they name another unit.
VMusclePointType::VMusclePointType(const C3Vector& point, std::string name, VUnit* unit)
    : VType(unit, kStatusSet), C3Vector(point), name_(std::move(name)) {}

VMusclePointType::VMusclePointType(double x, double y, double z, std::string name, VUnit* unit)
    : VType(unit, kStatusSet), C3Vector(x, y, z), name_(std::move(name)) {}

VMusclePointType::VMusclePointType(int x, int y, int z, std::string name, VUnit* unit)
    : VType(unit, kStatusSet), C3Vector(x, y, z), name_(std::move(name)) {}

VMusclePointType::VMusclePointType(const VMusclePointType& other)
    : VType(), C3Vector(other.GetVector()), name_(other.name_) {}

VMusclePointType::VMusclePointType(const VType& other) : VMusclePointType() {
  CopyPoint(other.AsVMusclePoint());
}

void VMusclePointType::CopyPoint(const VMusclePointType& other) {
  C3Vector::operator=(other.GetVector());
  name_ = other.name_;
}

std::unique_ptr<VType> VMusclePointType::Clone() const {
  return std::make_unique<VMusclePointType>(*this);
}

void VMusclePointType::Parse(VString& source) {
  VUnit* unit = GetUnit();
  // Separate statements take the numbers in x, y, z order; as arguments of one call their order
  // would be unspecified.
  x = unit->ToBase(source.ExtractDouble());
  y = unit->ToBase(source.ExtractDouble());
  z = unit->ToBase(source.ExtractDouble());
  SetStatus(kStatusSet);
}

void VMusclePointType::CopyValue(const VType& other) {
  const auto* point = dynamic_cast<const VMusclePointType*>(&other);
  // A value of another type is not converted here: this point stays unchanged.
  if (!point) return;
  CopyPoint(*point);
  // Reads the original, since a copy made through AsVMusclePoint would already have lost its unit
  // and status.
  CopyHead(*point);
}

VString VMusclePointType::AsVString(bool withUnitSymbol) const {
  const C3Vector shown = GetUnit()->FromBase(x, y, z);
  return VString(VVector::FormatVector(shown, IsSet(), "[?,?,?,?]") + UnitSuffix(withUnitSymbol));
}

VVector VMusclePointType::AsVVector() const {
  VVector vector(GetVector(), GetUnit());
  // Replaces whatever status the constructor gave, so an unset point gives an unset vector.
  vector.SetStatus(GetStatus());
  return vector;
}

VMusclePointType VMusclePointType::AsVMusclePoint() const { return *this; }

void VMusclePointType::Assign(const VType& other) { CopyPoint(other.AsVMusclePoint()); }

void VMusclePointType::WriteValue(VObjectStreamer& stream) const { WritePoint(stream); }
void VMusclePointType::ReadValue(VObjectStreamer& stream) { ReadPoint(stream); }

void VMusclePointType::WritePoint(VObjectStreamer& stream) const {
  stream.WriteDouble(x);
  stream.WriteDouble(y);
  stream.WriteDouble(z);
  stream.WriteString(name_);
}

void VMusclePointType::ReadPoint(VObjectStreamer& stream) {
  stream.ReadDouble(x);
  stream.ReadDouble(y);
  stream.ReadDouble(z);
  stream.ReadString(name_);
}
