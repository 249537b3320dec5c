/*
 * Builds, tests, combines and rescales intervals whose limits are held in base units. Text is
 * where the range's own unit comes in: Parse converts each number to base, AsVString converts
 * back. NormaliseTo turns the limits into percentages of another range and switches to the percent
 * unit, which DenormaliseFrom requires before it maps them back. The status steers the rest: tests
 * fail on an unset range, while Intersect and Unite let it take over the other range.
 */
#include "datamodel/VRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {
// With a range of 10 to 30, the value 15 gives 5 * 100 / 20 = 25. The division needs a width, so
// NormaliseTo asks HasWidth first.
double Normalised(double value, const VRange& range) {
  return (value - range.GetMinimum()) * 100 / (range.GetMaximum() - range.GetMinimum());
}
// The finite test also turns down NaN or infinite limits, and finite ones so far apart that their
// difference overflows.
bool HasWidth(const VRange& range) {
  const double width = range.GetMaximum() - range.GetMinimum();
  return width != 0.0 && std::isfinite(width);
}
double Denormalised(double percent, const VRange& range) {
  return (range.GetMaximum() - range.GetMinimum()) * (percent * 0.01) + range.GetMinimum();
}
}  // namespace

const std::string& VRange::TypeName() {
  static const std::string name = "range";
  return name;
}

VRange::VRange(double a, double b, VUnit* unit)
    : VType(unit, kStatusSet), minimum_(std::min(a, b)), maximum_(std::max(a, b)) {}

// Delegating to the default constructor gives the limits and head their initial values before
// AssignRange overwrites them.
VRange::VRange(const VType& other) : VRange() { AssignRange(other.AsVRange()); }

void VRange::Set(double a, double b) {
  minimum_ = std::min(a, b);
  maximum_ = std::max(a, b);
  SetStatus(kStatusSet);
}

bool VRange::Contains(const VType& value) const {
  if (!IsSet() || !value.IsSet()) return false;
  if (!value.GetUnit()->IsQuantity(GetUnit()->GetQuantityName())) return false;
  const double x = value.AsDouble();
  return minimum_ <= x && x <= maximum_;
}

bool VRange::ContainsRange(const VRange& other) const {
  if (!IsSet() || !other.IsSet()) return false;
  if (!other.GetUnit()->IsQuantity(GetUnit()->GetQuantityName())) return false;
  return other.minimum_ >= minimum_ && maximum_ >= other.maximum_;
}

// 10 to 20 with 15 to 30 leaves 15 to 20. Ranges that only touch are not disjoint: 10 to 20 with
// 20 to 30 leaves 20 to 20, still set.
void VRange::Intersect(const VRange& other) {
  if (!IsSet()) {
    *this = other;
    return;
  }
  if (other.minimum_ > maximum_ || minimum_ > other.maximum_) {
    minimum_ = maximum_ = 0.0;
    SetStatus(kStatusUnset);
    return;
  }
  minimum_ = std::max(minimum_, other.minimum_);
  maximum_ = std::min(maximum_, other.maximum_);
}

void VRange::Unite(const VRange& other) {
  if (!IsSet()) {
    *this = other;
    return;
  }
  if (!other.IsSet()) return;
  VUnit* none = VUnitManager::GetDefaultUnit();
  // The default unit fits every quantity, so only two real units of different quantities are
  // refused.
  if (!GetUnit()->IsQuantity(other.GetUnit()->GetQuantityName()) && GetUnit() != none &&
      other.GetUnit() != none) {
    return;
  }
  // Only this range's width is tested: 0 to 0 united with 5 to 8 gives 5 to 8, but 5 to 8 united
  // with 2 to 2 gives 2 to 8.
  if (minimum_ != maximum_) {
    minimum_ = std::min(minimum_, other.minimum_);
    maximum_ = std::max(maximum_, other.maximum_);
  } else {
    // A zero-width range counts as empty.
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
  }
  if (GetUnit() == none) SetUnit(other.GetUnit());
}

bool VRange::NormaliseTo(const VRange& range) {
  if (!IsSet() || !GetUnit()->IsQuantity(range.GetUnit()->GetQuantityName())) return false;
  // A percentage of a range without width has no meaning: the range stays as it is.
  if (!HasWidth(range)) return false;
  const VRange over = range;  // the range may be this one
  // Nothing is clamped: limits outside the reference range come out below 0 or above 100.
  maximum_ = Normalised(maximum_, over);
  minimum_ = Normalised(minimum_, over);
  SetUnit(VUnitManager::Instance().GetPercentUnit());
  return true;
}

bool VRange::DenormaliseFrom(const VRange& range) {
  if (!IsSet() || GetUnit() != VUnitManager::Instance().GetPercentUnit()) return false;
  // Copied because maximum_ is overwritten before minimum_ is computed, which would spoil the
  // width if the range were this one.
  const VRange over = range;
  maximum_ = Denormalised(maximum_, over);
  minimum_ = Denormalised(minimum_, over);
  CopyHead(over);
  return true;
}

bool VRange::operator==(const VRange& other) const {
  return minimum_ == other.minimum_ && maximum_ == other.maximum_ && GetUnit() == other.GetUnit();
}

std::unique_ptr<VType> VRange::Clone() const { return std::make_unique<VRange>(*this); }

void VRange::Parse(VString& source) {
  VUnit* unit = GetUnit();
  minimum_ = unit->ToBase(source.ExtractDouble());
  // The range's own text separates its limits by " - ": a lone minus sign is no number, and
  // reading it as 0 would lose the maximum.
  const std::string& rest = source.GetText();
  // From "10 - 20" the first number leaves "- 20", whose minus is dropped; from "10 -20" it leaves
  // "-20", which is read as a negative maximum.
  if (rest.size() >= 1 && rest[0] == '-' && (rest.size() == 1 || rest[1] == ' ')) {
    source.SetText(rest.substr(1));
    const std::string& text = source.GetText();
    // When only blanks remain the search gives npos, and substr would throw on it; the size gives
    // an empty text instead.
    source.SetText(text.substr(std::min(text.find_first_not_of(' '), text.size())));
  }
  maximum_ = unit->ToBase(source.ExtractDouble());
  SetStatus(kStatusSet);
}

VString VRange::AsVString(bool) const {
  // Two of the longest finite doubles, 313 characters each, need 630 with separator and
  // terminator.
  char text[800];
  std::snprintf(text, sizeof text, "%2.2f - %2.2f", GetUnit()->FromBase(minimum_),
                GetUnit()->FromBase(maximum_));
  return VString(text);
}

VRange VRange::AsVRange() const { return *this; }

void VRange::Assign(const VType& other) { AssignRange(other.AsVRange()); }

VType& VRange::AssignRange(const VRange& range) {
  minimum_ = range.minimum_;
  maximum_ = range.maximum_;
  CopyHead(range);
  return *this;
}

void VRange::WriteValue(VObjectStreamer& stream) const {
  stream.WriteDouble(minimum_);
  stream.WriteDouble(maximum_);
}

// The order must match WriteValue, minimum first.
void VRange::ReadValue(VObjectStreamer& stream) { stream.Read(minimum_, maximum_); }
