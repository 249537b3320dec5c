/*
 * Keeps a number in base units and converts it only where text is involved: Parse goes through the
 * unit's ToBase and AsVString through FromBase, so arithmetic works on the stored numbers
 * directly. The compound sums need matching quantities, while the compound product and quotient
 * derive a new unit. Construction and assignment from other value types go through AsVDouble and
 * end in AssignDouble.
 */
#include "datamodel/VDouble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VValuePreferences.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

const std::string& VDouble::TypeName() {
  static const std::string name = "double";
  return name;
}

VDouble::VDouble(double value, VUnit* unit) : VType(unit, kStatusSet), value_(value) {}

VDouble::VDouble(const VType& other) : VDouble() { AssignDouble(other.AsVDouble()); }

void VDouble::SetValue(double value) {
  value_ = value;
  if (!IsSet()) SetStatus(kStatusSet);
}

std::string VDouble::FormatAdaptive(double x, int precision) {
  int decimals = precision;
  // Zero is tested first because it would otherwise fall under the 0.01 case and gain two decimals
  // instead of losing one. The limits are strict: at precision 3, 250.5 shows as 250.5, 100 as
  // 100.00 and 0.005 as 0.00500.
  if (x == 0) {
    decimals = precision - 1;
  } else if (x > 100 || x < -100) {
    decimals = precision - 2;
  } else if (x > 10 || x < -10) {
    decimals = precision - 1;
  } else if (x > -0.01 && x < 0.01) {
    decimals = precision + 2;
  } else if (x > -0.1 && x < 0.1) {
    decimals = precision + 1;
  }
  decimals = std::clamp(decimals, 0, 9);
  // The largest double has 309 digits before the point; with sign, point and nine decimals it
  // still fits.
  char text[400];
  std::snprintf(text, sizeof text, "%2.*f", decimals, x);
  return text;
}

// The operand is a plain number in base units, and the result is set even when this value is not.
VDouble VDouble::operator+(double other) const { return VDouble(value_ + other, GetUnit()); }

VDouble VDouble::operator-(double other) const { return VDouble(value_ - other, GetUnit()); }

VDouble VDouble::DividedBy(double divisor) const { return VDouble(value_ / divisor, GetUnit()); }

VDouble& VDouble::operator+=(const VDouble& other) {
  if (GetUnit()->IsQuantity(other.GetUnit()->GetQuantityName())) value_ += other.value_;
  return *this;
}

VDouble& VDouble::operator-=(const VDouble& other) {
  if (GetUnit()->IsQuantity(other.GetUnit()->GetQuantityName())) value_ -= other.value_;
  return *this;
}

VDouble& VDouble::operator*=(const VDouble& other) {
  SetUnit(GetUnit()->Multiply(*other.GetUnit()));
  value_ *= other.value_;
  return *this;
}

VDouble& VDouble::operator/=(const VDouble& other) {
  SetUnit(GetUnit()->Divide(*other.GetUnit()));
  value_ /= other.value_;
  return *this;
}

bool VDouble::NormaliseTo(const VRange& range) {
  if (!IsSet() || !GetUnit()->IsQuantity(range.GetUnit()->GetQuantityName())) return false;
  // A percentage of a range without width has no meaning: the value stays as it is.
  const double width = range.GetMaximum() - range.GetMinimum();
  if (!(width != 0.0) || !std::isfinite(width)) return false;
  // On a range of 20 to 60, 30 becomes (30 - 20) * 100 / 40 = 25.
  value_ = (value_ - range.GetMinimum()) * 100 / (range.GetMaximum() - range.GetMinimum());
  SetUnit(VUnitManager::Instance().GetPercentUnit());
  return true;
}

bool VDouble::DenormaliseFrom(const VRange& range) {
  // Percent is recognised by the manager's own unit object, not by quantity. On a range of 20 to
  // 60, 25 gives 40 * 0.25 + 20 = 30.
  if (!IsSet() || GetUnit() != VUnitManager::Instance().GetPercentUnit()) return false;
  value_ = (range.GetMaximum() - range.GetMinimum()) * (value_ * 0.01) + range.GetMinimum();
  SetUnit(range.GetUnit());
  return true;
}

std::unique_ptr<VType> VDouble::Clone() const { return std::make_unique<VDouble>(*this); }

void VDouble::Parse(VString& source) {
  value_ = GetUnit()->ToBase(source.ExtractDouble());
  SetStatus(kStatusSet);
}

void VDouble::CopyValue(const VType& other) {
  // A value of another kind leaves this one untouched, whereas Assign converts it.
  if (const auto* value = dynamic_cast<const VDouble*>(&other)) *this = *value;
}

double VDouble::AsDouble() const {
  return IsSet() ? value_ : std::numeric_limits<double>::quiet_NaN();
}

VString VDouble::AsVString(bool withUnitSymbol) const {
  if (!IsSet()) return VString("?");
  // A missing sample (a series stores it as not-a-number) reads as the missing value of every
  // other kind does: no text, no unit.
  if (std::isnan(value_)) return VString("");
  const double shown = GetUnit()->FromBase(value_);
  return VString(FormatAdaptive(shown, GetFloatingPointPrecision()) + UnitSuffix(withUnitSymbol));
}

VDouble VDouble::AsVDouble() const { return *this; }

VDoubleGaussian VDouble::AsVDoubleGaussian() const {
  // The number of an unset value is dropped here; a VDoubleGaussian built straight from an unset
  // VDouble gets a not-a-number mean instead.
  if (!IsSet()) return VDoubleGaussian();
  return VDoubleGaussian(value_);
}

void VDouble::Assign(const VType& other) { AssignDouble(other.AsVDouble()); }

VType& VDouble::AssignDouble(const VDouble& value) {
  value_ = value.value_;
  CopyHead(value);
  return *this;
}

void VDouble::WriteValue(VObjectStreamer& stream) const { stream.WriteDouble(value_); }
void VDouble::ReadValue(VObjectStreamer& stream) { stream.ReadDouble(value_); }
