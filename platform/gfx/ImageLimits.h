#pragma once
// What the picture readers of this module share: the largest picture they accept and the way they
// hand a failure's reason back. Only the readers (ImageFile.cpp, PictureFile.cpp) include it.

#include <cstdint>

#include "platform/gfx/ImageFile.h"

namespace plat::gfx::image_limits {

// The widest (highest) picture, and the most pixels, a file may hold.
inline constexpr int64_t kMaxDimension = 32768;
inline constexpr int64_t kMaxPixels = int64_t{1} << 28;

// Gives the caller the reason when it asked for one.
inline void set(ImageError* e, ImageError v) {
  if (e) *e = v;
}

}  // namespace plat::gfx::image_limits
