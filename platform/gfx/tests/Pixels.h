#pragma once
// Small-surface helpers of the drawing tests: a bitmap drawn as text, one character a pixel.

#include <string>

#include "platform/gfx/Bitmap.h"

namespace plat::gfx::test {

// Colours the drawing tests paint with (0x00BBGGRR).
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kRed = 0x0000FF;

// '#' where the pixel is `ink`, '.' where it is `paper`, '?' elsewhere; rows end with '\n'.
inline std::string picture(const Bitmap& bm, Color ink = 0x000000, Color paper = 0xFFFFFF) {
  std::string out;
  for (int32_t y = 0; y < bm.height(); ++y) {
    for (int32_t x = 0; x < bm.width(); ++x) {
      Color c = bm.pixel(x, y);
      out += c == ink ? '#' : c == paper ? '.' : '?';
    }
    out += '\n';
  }
  return out;
}

inline int count_pixels(const Bitmap& bm, Color c) {
  int n = 0;
  for (int32_t y = 0; y < bm.height(); ++y) {
    for (int32_t x = 0; x < bm.width(); ++x) n += bm.pixel(x, y) == c;
  }
  return n;
}

}  // namespace plat::gfx::test
