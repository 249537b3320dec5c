/*
 * Converts muscle points to and from other values and streams them element by element, leaving the
 * layout of each element's coordinates and name to VMusclePointType.
 */
#include "datamodel/VMusclePointArray.h"

#include "datamodel/VVectorArray.h"

const std::string& VMusclePointArray::TypeName() {
  static const std::string name = "musclepointarray";
  return name;
}

VMusclePointArray::VMusclePointArray(const VType& other) : VMusclePointArray() {
  VPointArray::Assign(other);
}

VVectorArray VMusclePointArray::AsVVectorArray() const {
  VVectorArray array(GetSize());
  for (int32_t i = 0; i < GetSize(); ++i) array[i] = (*this)[i].GetVector();
  // Runs after the loop whatever the count, so even an empty array comes out with status set.
  array.SetStatus(kStatusSet);
  return array;
}

VMusclePointArray VMusclePointArray::AsVMusclePointArray() const { return *this; }

VMusclePointArray VMusclePointArray::Converted(const VType& other) {
  return other.AsVMusclePointArray();
}

void VMusclePointArray::WritePoint(VObjectStreamer& stream, const VMusclePointType& point) {
  point.WritePoint(stream);
}

void VMusclePointArray::ReadPoint(VObjectStreamer& stream, VMusclePointType& point) {
  point.ReadPoint(stream);
}
