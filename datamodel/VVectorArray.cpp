/*
 * Supplies the parts of the array template that depend on the point type: its conversion and the
 * layout of one point. Both stream functions handle x, y, z in the same order, so a change to one
 * needs the other.
 */
#include "datamodel/VVectorArray.h"

#include "foundation/VObjectStreamer.h"

const std::string& VVectorArray::TypeName() {
  static const std::string name = "vectorarray";
  return name;
}

VVectorArray::VVectorArray(const VType& other) : VVectorArray() { VPointArray::Assign(other); }

VVectorArray VVectorArray::AsVVectorArray() const { return *this; }

VVectorArray VVectorArray::Converted(const VType& other) { return other.AsVVectorArray(); }

void VVectorArray::WritePoint(VObjectStreamer& stream, const C3Vector& point) {
  stream.WriteDouble(point.x);
  stream.WriteDouble(point.y);
  stream.WriteDouble(point.z);
}

void VVectorArray::ReadPoint(VObjectStreamer& stream, C3Vector& point) {
  stream.ReadDouble(point.x);
  stream.ReadDouble(point.y);
  stream.ReadDouble(point.z);
}
