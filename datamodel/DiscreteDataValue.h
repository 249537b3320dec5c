#pragma once
// One answer of the data-management control for a field of a node file: the automation
// variant it hands back, reduced to the kinds the data model tells apart. The kind numbers are
// the variant type numbers the control uses.

#include <cstdint>
#include <string>
#include <utility>

struct DiscreteDataValue {
  enum Kind : uint16_t {
    kEmpty = 0,
    kNull = 1,
    kShort = 2,   // 2-byte integer
    kLong = 3,    // 4-byte integer
    kSingle = 4,  // 4-byte real
    kDouble = 5,  // 8-byte real
    kCurrency = 6,
    kDate = 7,
    kText = 8,
    kError = 10,
    kBool = 11,
    kSignedByte = 16,
    kByte = 17,
    kUnsignedShort = 18,
    kUnsignedLong = 19,
    kInt = 22,  // the machine int
    kUnsignedInt = 23,
  };

  Kind kind = kEmpty;
  // The value of the integer kinds (an unsigned 4-byte value keeps its bits).
  int64_t integer = 0;
  // The value of the real kinds.
  double real = 0.0;
  // The value of every other kind as the control writes it (a date, a currency amount, a text).
  std::string text;

  static DiscreteDataValue Empty() { return {}; }
  static DiscreteDataValue Text(std::string value) {
    DiscreteDataValue v;
    v.kind = kText;
    v.text = std::move(value);
    return v;
  }
  static DiscreteDataValue Integer(Kind kind, int64_t value) {
    DiscreteDataValue v;
    v.kind = kind;
    v.integer = value;
    return v;
  }
  static DiscreteDataValue Real(Kind kind, double value) {
    DiscreteDataValue v;
    v.kind = kind;
    v.real = value;
    return v;
  }
  static DiscreteDataValue Other(Kind kind, std::string as_text) {
    DiscreteDataValue v;
    v.kind = kind;
    v.text = std::move(as_text);
    return v;
  }

  // No value in the field: empty, null or an error.
  bool IsMissing() const { return kind == kEmpty || kind == kNull || kind == kError; }
  bool IsInteger() const {
    switch (kind) {
      case kShort:
      case kLong:
      case kSignedByte:
      case kByte:
      case kUnsignedShort:
      case kUnsignedLong:
      case kInt:
      case kUnsignedInt:
        return true;
      default:
        return false;
    }
  }
  bool IsReal() const { return kind == kSingle || kind == kDouble; }
};
