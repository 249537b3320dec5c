#pragma once
// The measurements of a device context's selected font.

#include <cstdint>

namespace plat::gfx {

// What a device context reports of its selected font, in logical units.
struct TextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t external_leading = 0;
  int32_t ave_char_width = 0;
  int32_t max_char_width = 0;
  int32_t weight = 0;
  bool italic = false;
  bool underlined = false;
  bool struck_out = false;
  uint8_t pitch_and_family = 0;
  uint8_t charset = 0;
};

}  // namespace plat::gfx
