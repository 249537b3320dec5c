#pragma once
// An icon or cursor: its picture and its monochrome mask (white where the picture leaves the
// background showing), and for a cursor the hot spot. A picture with an alpha channel is drawn
// by blending instead of through the mask.

#include <memory>

#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"

namespace plat::gfx {

struct Icon {
  std::shared_ptr<const Bitmap> image;
  std::shared_ptr<const Bitmap> mask;
  Point hotspot;
  bool is_cursor = false;

  Size size() const { return image ? image->size() : Size{}; }
  bool is_valid() const { return image != nullptr; }
};

}  // namespace plat::gfx
