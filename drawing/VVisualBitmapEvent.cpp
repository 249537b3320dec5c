/*
 * Paints one tinted marker around a point and can put back what it covered. Draw tints the image
 * half, saves the ground and combines the two halves over it; Restore copies the saved ground
 * back. Each Draw overwrites the saved pixels, so Restore undoes only the latest one.
 */
#include "drawing/VVisualBitmapEvent.h"

#include <span>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RasterOp.h"
#include "platform/res/ResourceModule.h"

VVisualBitmapEvent::VVisualBitmapEvent(uint32_t bitmap_id, uint32_t colour)
    : colour_(colour), bitmap_id_(bitmap_id & 0xFFFF) {
  const std::span<const uint8_t> bytes = plat::res::load_bitmap(bitmap_id_);
  if (!bytes.empty()) marker_ = plat::gfx::decode_bmp(bytes);
  // A marker is two halves side by side; anything narrower is no marker.
  if (marker_ && (marker_->width() < 2 || marker_->height() < 1)) marker_.reset();
}

VVisualBitmapEvent::~VVisualBitmapEvent() = default;

plat::Rect VVisualBitmapEvent::Draw(plat::gfx::DeviceContext& dc, int32_t x, int32_t y) {
  if ((x == kNoPosition && y == kNoPosition) || !marker_) {
    rect_ = {};
    return rect_;
  }
  const int32_t w = marker_->width();
  const int32_t h = marker_->height();
  const int32_t half = w / 2;
  // Tint the image half.
  for (int32_t row = 0; row < h; ++row) {
    // Counting from the right edge leaves out the middle column of an odd width: with w = 9 the
    // mask is columns 0 to 3 and the image 5 to 8.
    for (int32_t column = w - half; column < w; ++column) {
      if (marker_->pixel(column, row) == kTintColour) marker_->set_pixel(column, row, colour_);
    }
  }
  if (!background_) background_ = plat::gfx::Bitmap::create({half, h}, marker_->format());
  rect_.top = y - h / 2;
  rect_.bottom = rect_.top + h;
  // With w = 18 and x = 100 the marker runs from 96 to 105, nine pixels, the same as half.
  rect_.left = x - w / 4;
  rect_.right = x + w / 2 - w / 4;
  {
    plat::gfx::DeviceContext under(background_);
    under.bit_blt({0, 0}, {half, h}, dc, rect_.top_left(), plat::gfx::rop::SrcCopy);
  }
  dc.bit_blt(rect_.top_left(), {half, h}, *marker_, {0, 0}, plat::gfx::rop::SrcAnd);
  dc.bit_blt(rect_.top_left(), {half, h}, *marker_, {w - half, 0}, plat::gfx::rop::SrcPaint);
  return rect_;
}

plat::Rect VVisualBitmapEvent::Restore(plat::gfx::DeviceContext& dc) {
  if (rect_.is_empty() || !background_) return {};
  dc.bit_blt(rect_.top_left(), rect_.size(), *background_, {0, 0}, plat::gfx::rop::SrcCopy);
  return rect_;
}
