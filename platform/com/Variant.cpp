/*
 * Reads a variant as the type a caller wants, giving nothing instead of a default when it does not
 * fit. to_int() is the base: to_bool() and to_text() deal with their own cases first and leave the
 * rest to it.
 */
#include "platform/com/Variant.h"

#include <charconv>

#include "platform/base/AsciiCase.h"

namespace plat::com {

std::optional<int32_t> Variant::to_int() const {
  switch (type) {
    case VarType::I1:
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool:
      return integer;
    case VarType::Bstr: {
      int32_t value = 0;
      const char* end = text.data() + text.size();
      const auto [p, ec] = std::from_chars(text.data(), end, value);
      // The number must fill the whole text and fit 32 bits: "12x" stops at the x and is refused.
      if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
      return value;
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> Variant::to_bool() const {
  if (type == VarType::Bstr) {
    if (ascii_equal_ignoring_case(text, "true")) return true;
    if (ascii_equal_ignoring_case(text, "false")) return false;
  }
  const auto number = to_int();
  if (!number) return std::nullopt;
  return *number != 0;
}

std::optional<std::string> Variant::to_text() const {
  if (type == VarType::Bstr) return text;
  if (type == VarType::Date || type == VarType::Error) return std::nullopt;
  const auto number = to_int();
  if (!number) return std::nullopt;
  // Booleans arrive here as numbers, so true gives "-1".
  return std::to_string(*number);
}

}  // namespace plat::com
