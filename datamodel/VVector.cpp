/*
 * Implements the vector value, which joins a unit and status from VType with the coordinates of
 * C3Vector. Coordinates are kept in base units and pass through the unit only when text is parsed
 * or shown. Assignment from another kind goes through that kind's AsVVector and then AssignVector,
 * which takes unit and status too.
 */
#include "datamodel/VVector.h"

#include <cstdio>

#include "datamodel/VMusclePointType.h"
#include "datamodel/VString.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"

const std::string& VVector::TypeName() {
  static const std::string name = "vector";
  return name;
}

VVector::VVector(double x, double y, double z, VUnit* unit)
    : VType(unit, kStatusSet), C3Vector(x, y, z) {}

VVector::VVector(int x, int y, int z, VUnit* unit) : VType(unit, kStatusSet), C3Vector(x, y, z) {}

VVector::VVector(const C3Vector& vector, VUnit* unit) : VType(unit, kStatusSet), C3Vector(vector) {}

VVector::VVector(const VType& other) : VVector() { AssignVector(other.AsVVector()); }

std::string VVector::FormatVector(const C3Vector& shown, bool set, const char* unsetText) {
  if (!set) return unsetText;
  // Large enough for the longest doubles: three numbers of up to 314 characters, the brackets and
  // the commas make 946.
  char text[1024];
  std::snprintf(text, sizeof text, "[%2.3f,%2.3f,%2.3f]", shown.x, shown.y, shown.z);
  return text;
}

std::unique_ptr<VType> VVector::Clone() const { return std::make_unique<VVector>(*this); }

void VVector::Parse(VString& source) {
  VUnit* unit = GetUnit();
  // Separate statements keep the order: each extraction removes text from the source, and the
  // order in which function arguments are evaluated is not fixed.
  x = unit->ToBase(source.ExtractDouble());
  y = unit->ToBase(source.ExtractDouble());
  z = unit->ToBase(source.ExtractDouble());
  SetStatus(kStatusSet);
}

void VVector::CopyValue(const VType& other) {
  if (const auto* vector = dynamic_cast<const VVector*>(&other)) *this = *vector;
}

VString VVector::AsVString(bool withUnitSymbol) const {
  const C3Vector shown = GetUnit()->FromBase(x, y, z);
  // The suffix does not depend on the status, so an unset vector in mm shows as "[?,?,?] mm" when
  // the symbol is wanted.
  return VString(FormatVector(shown, IsSet(), "[?,?,?]") + UnitSuffix(withUnitSymbol));
}

VVector VVector::AsVVector() const { return *this; }

// Like every muscle point made by conversion, the point is unset and in the default unit:
// assigning it to a muscle point takes the coordinates only.
VMusclePointType VVector::AsVMusclePoint() const {
  VMusclePointType point;
  static_cast<C3Vector&>(point) = GetVector();
  return point;
}

VVectorGaussian VVector::AsVVectorGaussian() const {
  if (!IsSet()) return VVectorGaussian();
  return VVectorGaussian(VVector(GetVector()));
}

void VVector::Assign(const VType& other) { AssignVector(other.AsVVector()); }

VType& VVector::AssignVector(const VVector& vector) {
  *this = vector;
  return *this;
}

void VVector::WriteValue(VObjectStreamer& stream) const {
  stream.WriteDouble(x);
  stream.WriteDouble(y);
  stream.WriteDouble(z);
}

// Same order as WriteValue; the values are already in base units, so no conversion is made.
void VVector::ReadValue(VObjectStreamer& stream) { stream.Read(x, y, z); }
