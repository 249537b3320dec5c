#pragma once
// The value passed by dispatch calls: empty, a number of one of the automation widths, a
// boolean (VARIANT_BOOL: -1 true, 0 false), a text (the runtime's BSTR: UTF-8 here, owned by the
// variant), a date (days since 30 December 1899, as automation keeps it), or an error code. The
// type numbers are the automation ones, so that what a caller tests for keeps its value.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Result.h"

namespace plat::com {

enum class VarType : uint16_t {
  Empty = 0,
  I2 = 2,
  I4 = 3,
  Date = 7,
  Bstr = 8,
  Error = 10,
  Bool = 11,
  I1 = 16,
};

struct Variant {
  VarType type = VarType::Empty;
  int32_t integer = 0;  // I1, I2, I4, Bool (-1/0), Error (the code)
  double real = 0;      // Date
  std::string text;     // Bstr

  static Variant from_int(int32_t value) { return {VarType::I4, value, 0, {}}; }
  static Variant from_bool(bool value) { return {VarType::Bool, value ? -1 : 0, 0, {}}; }
  static Variant from_text(std::string value) { return {VarType::Bstr, 0, 0, std::move(value)}; }
  static Variant from_date(double days) { return {VarType::Date, 0, days, {}}; }
  static Variant from_error(HResult code) { return {VarType::Error, code, 0, {}}; }

  bool is_empty() const { return type == VarType::Empty; }
  // The value as a 32-bit number: integers and booleans as they are, a text that is a whole
  // decimal number read; nothing for anything else.
  std::optional<int32_t> to_int() const;
  // Nonzero numbers are true; a text "true"/"false" (any case) or a number reads as such.
  std::optional<bool> to_bool() const;
  // Texts as they are, numbers in decimal; nothing for empty, dates and errors.
  std::optional<std::string> to_text() const;
};

}  // namespace plat::com
