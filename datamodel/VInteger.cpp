/*
 * Implements the whole-number value: conversions to the other value types, assignment from them,
 * and its part of a stream. Assignment and construction from another type both go through that
 * type's AsVInteger and end in AssignInteger. The floating-point conversions check the status
 * first, whereas text and stream output use the stored number regardless.
 */
#include "datamodel/VInteger.h"

#include <limits>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"

const std::string& VInteger::TypeName() {
  static const std::string name = "int";
  return name;
}

VInteger::VInteger(int32_t value, VUnit* unit) : VType(unit, kStatusSet), value_(value) {}

VInteger::VInteger(const VType& other) : VInteger() { AssignInteger(other.AsVInteger()); }

void VInteger::SetValue(int32_t value) {
  value_ = value;
  // Only an unset value has its status changed; one that already counts as set keeps the status it
  // has.
  if (!IsSet()) SetStatus(kStatusSet);
}

std::unique_ptr<VType> VInteger::Clone() const { return std::make_unique<VInteger>(*this); }

void VInteger::Parse(VString& source) {
  value_ = source.ExtractInt();
  SetStatus(kStatusSet);
}

double VInteger::AsDouble() const {
  // An integer has no pattern of its own for "no value", so the unset state has to become
  // not-a-number here; otherwise the stored 0 would pass for a real reading.
  return IsSet() ? static_cast<double>(value_) : std::numeric_limits<double>::quiet_NaN();
}

VString VInteger::AsVString(bool withUnitSymbol) const {
  return VString(std::to_string(value_) + UnitSuffix(withUnitSymbol));
}

// The number is held as it is, never in a unit, so the double has none either.
VDouble VInteger::AsVDouble() const {
  if (!IsSet()) return VDouble();
  return VDouble(static_cast<double>(value_));
}

VInteger VInteger::AsVInteger() const { return *this; }

VDoubleGaussian VInteger::AsVDoubleGaussian() const {
  if (!IsSet()) return VDoubleGaussian();
  return VDoubleGaussian(static_cast<double>(value_));
}

void VInteger::Assign(const VType& other) { AssignInteger(other.AsVInteger()); }

VType& VInteger::AssignInteger(const VInteger& integer) {
  value_ = integer.value_;
  // The number alone is not the whole value: what the base class holds has to be taken over with
  // it.
  CopyHead(integer);
  return *this;
}

void VInteger::WriteValue(VObjectStreamer& stream) const { stream.WriteLong(value_); }
void VInteger::ReadValue(VObjectStreamer& stream) { stream.ReadLong(value_); }
