/*
 * Converts numbers, vectors and matrices between a unit and its base unit, derives units by
 * multiplication and division, and writes a value as a composite text. Units of one quantity can
 * be linked into a chain from larger to smaller. The composite text starts at the largest unit and
 * hands the remaining value and pattern down that chain, while derived units that match no
 * existing one are given to the unit manager to keep.
 */
#include "datamodel/VUnit.h"

#include <cmath>
#include <cstdio>

#include "datamodel/VUnitCompound.h"
#include "datamodel/VUnitManager.h"
#include "platform/base/AsciiCase.h"

namespace {

// A shown value within 0.0001 of an integer snaps to it; truncation toward zero decides, as
// for a 32-bit integer, but without its overflow for huge values.
double Snap(double y) {
  // For 2.99995, adding 0.0001 carries the truncated value from 2 to 3, so the result is 3. For
  // 3.00005, subtracting 0.0001 drops it from 3 to 2, and floor gives 3. A value such as 2.5
  // passes neither test and is returned unchanged.
  const double t = std::trunc(y);
  if (std::trunc(y - 0.0001) < t) return std::floor(y);
  if (std::trunc(y + 0.0001) > t) return std::ceil(y);
  return y;
}

}  // namespace

VUnit::VUnit(std::string name, std::string symbol, double scale, VUnit* larger)
    : name_(std::move(name)), symbol_(std::move(symbol)), scale_(scale), larger_(larger) {
  // A unit has one smaller neighbour: a later unit built with the same larger one takes this
  // place.
  if (larger_) larger_->smaller_ = this;
}

// Units leave their chain as it is: the manager deletes whole chains at once.
VUnit::~VUnit() = default;

bool VUnit::IsQuantity(const std::string&) const { return false; }

bool VUnit::Matches(std::string_view text) const {
  // Case counts in symbols, where it can separate units (mW and MW), but not in names.
  return text == symbol_ || plat::ascii_equal_ignoring_case(text, name_);
}

C3Vector VUnit::ToBase(double x, double y, double z) const {
  return C3Vector(ToBase(x), ToBase(y), ToBase(z));
}

C3Vector VUnit::FromBase(double x, double y, double z) const {
  return C3Vector(FromBase(x), FromBase(y), FromBase(z));
}

C3Matrix VUnit::MatrixToBase(const C3Matrix& transform) const {
  C3Matrix out = transform;
  for (int row = 0; row < 4; ++row) out[row] = ToBase(out[row].x, out[row].y, out[row].z);
  return out;
}

C3Matrix VUnit::MatrixFromBase(const C3Matrix& transform) const {
  C3Matrix out = transform;
  for (int row = 0; row < 4; ++row) out[row] = FromBase(out[row].x, out[row].y, out[row].z);
  return out;
}

double VUnit::FromBaseRounded(double base) const { return Snap(FromBase(base)); }

void VUnit::Redefine(std::string name, std::string symbol, double scale, double offset) {
  name_ = std::move(name);
  symbol_ = std::move(symbol);
  scale_ = scale;
  offset_ = offset;
  larger_ = nullptr;
  smaller_ = nullptr;
}

// ---------------------------------------------------------------- arithmetic

VUnit* VUnit::Multiply(VUnit& other) {
  auto generic = std::make_unique<VUnitCompoundGeneric>(*this);
  // A non-null result replaces the compound, which is deleted on return; otherwise the manager
  // takes ownership.
  if (VUnit* resolved = generic->MultiplyBy(other)) return resolved;
  return VUnitManager::Instance().KeepGeneric(std::move(generic));
}

VUnit* VUnit::Divide(VUnit& other) {
  auto generic = std::make_unique<VUnitCompoundGeneric>(*this);
  if (VUnit* resolved = generic->DivideBy(other)) return resolved;
  return VUnitManager::Instance().KeepGeneric(std::move(generic));
}

// ---------------------------------------------------------------- composite text

std::string VUnit::FormatComposite(double value, std::string pattern) {
  // Any unit of the chain gives the same text, since formatting starts at the top.
  VUnit* top = this;
  while (top->larger_) top = top->larger_;
  return top->FormatPart(value, pattern);
}

// With symbols h, m and s, base s, the value 3725 and "h:mm:ss": h writes "1:" and leaves 125, m
// writes "02:" and leaves 5, s writes "05". With "mm:ss" the hour unit finds no h in front and
// passes everything on, giving "62:05".
std::string VUnit::FormatPart(double& value, std::string& pattern) {
  if (pattern.empty()) return {};
  std::string out;
  size_t run = 0;
  if (!symbol_.empty()) {
    while (run < pattern.size() && pattern[run] == symbol_[0]) ++run;
  }
  if (run > 0) {
    const double shown = FromBase(value);
    const double count = std::isfinite(shown) ? std::trunc(shown) : 0.0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", count);
    std::string text = digits;
    if (text.size() < run) text.insert(0, run - text.size(), '0');
    out += text;
    value -= count / scale_;

    // The literal text runs up to the next lower-case letter, which is taken as the start of
    // another unit's run; the upper-case SYM and NAME therefore stay inside it.
    size_t end = run;
    while (end < pattern.size() && !(pattern[end] >= 'a' && pattern[end] <= 'z')) ++end;
    std::string literal = pattern.substr(run, end - run);
    if (size_t at = literal.find("SYM"); at != std::string::npos) literal.replace(at, 3, symbol_);
    if (size_t at = literal.find("NAME"); at != std::string::npos) literal.replace(at, 4, name_);
    out += literal;
    pattern.erase(0, end);
  }
  if (smaller_) out += smaller_->FormatPart(value, pattern);
  return out;
}
