/*
 * Converts identifiers between their binary fields and the 38-character registry text. Parsing
 * takes either letter case and formatting writes upper case, so text that has gone through both
 * has one spelling and can serve in key paths and plain string comparisons.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace plat::com {

std::string Guid::to_string() const {
  // 38 characters and the terminating zero need 39 bytes, so nothing is cut off.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6],
                data4[7]);
  return text;
}

namespace {

// Callers pass 2, 4 or 8 digits, so the value cannot overflow. An empty text would give 0, not
// nothing.
std::optional<uint64_t> hex(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<Guid> Guid::parse(std::string_view text) {
  // The length is tested first because front(), back() and the fixed offsets below rely on it.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  text = text.substr(1, 36);
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
  const auto d1 = hex(text.substr(0, 8));
  const auto d2 = hex(text.substr(9, 4));
  const auto d3 = hex(text.substr(14, 4));
  if (!d1 || !d2 || !d3) return std::nullopt;
  Guid guid;
  guid.data1 = static_cast<uint32_t>(*d1);
  guid.data2 = static_cast<uint16_t>(*d2);
  guid.data3 = static_cast<uint16_t>(*d3);
  const std::string_view tail[] = {text.substr(19, 4), text.substr(24, 12)};
  size_t n = 0;
  for (std::string_view part : tail) {
    for (size_t i = 0; i < part.size(); i += 2) {
      const auto byte = hex(part.substr(i, 2));
      if (!byte) return std::nullopt;
      guid.data4[n++] = static_cast<uint8_t>(*byte);
    }
  }
  return guid;
}

}  // namespace plat::com
