/*
 * Answers the numeric, range, vector and matrix conversions with a zero built on each call. The
 * object carries no value of its own, so Clone makes a new one instead of copying.
 */
#include "datamodel/VZeroValue.h"

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"

const std::string& VZeroValue::TypeName() {
  static const std::string name = "zerovalue";
  return name;
}

VZeroValue::VZeroValue() : VType(nullptr, kStatusSet) {}

std::unique_ptr<VType> VZeroValue::Clone() const { return std::make_unique<VZeroValue>(); }

VString VZeroValue::AsVString(bool) const { return VString(""); }
VVector VZeroValue::AsVVector() const { return VVector(0.0, 0.0, 0.0); }

// SetZero makes the result independent of what a default C3Matrix holds.
VMatrix VZeroValue::AsVMatrix() const {
  C3Matrix zero;
  zero.SetZero();
  return VMatrix(zero);
}

VDouble VZeroValue::AsVDouble() const { return VDouble(0.0); }
VInteger VZeroValue::AsVInteger() const { return VInteger(0); }
VRange VZeroValue::AsVRange() const { return VRange(0.0, 0.0); }

VBoundingBox VZeroValue::AsVBoundingBox() const {
  VBoundingBox box;
  box.SetStatus(kStatusSet);
  return box;
}

// The empty braces zero all three vectors; the triple's constructor then marks it set.
VVectorTriple VZeroValue::AsVVectorTriple() const {
  const C3Vector zeros[3] = {};
  return VVectorTriple(zeros);
}

// Consumes nothing from the stream, matching the empty WriteValue.
void VZeroValue::ReadValue(VObjectStreamer&) { SetStatus(kStatusSet); }
