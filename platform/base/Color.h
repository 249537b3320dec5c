#pragma once
// Colours as the system stores them in memory and in records: 0x00BBGGRR, red in the low byte.

#include <cstdint>

namespace plat {

using Color = uint32_t;

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
constexpr uint8_t red_of(Color c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t green_of(Color c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t blue_of(Color c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// "No colour": the value the drawing code uses for an unset or transparent colour.
constexpr Color kColorNone = 0xFFFFFFFFu;

}  // namespace plat
