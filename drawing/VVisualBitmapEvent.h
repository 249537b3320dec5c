#pragma once
// One small marker bitmap, tinted in a colour, drawn centred on a pixel; it can put back the
// pixels it covered. The polar trace marks the event instants of its contexts with it. Not a
// member of the visual tree: made for one drawing pass and discarded.
//
// The bitmap resource is twice as wide as the marker: its left half is the mask (white where the
// marker is transparent), its right half the image (black where transparent), with pure yellow
// in the pixels that take the tint.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"

namespace plat::gfx {
class Bitmap;
class DeviceContext;
}  // namespace plat::gfx

class VVisualBitmapEvent {
 public:
  static constexpr int32_t kNoPosition = -500;
  static constexpr uint32_t kTintColour = 0x0000FFFF;

  VVisualBitmapEvent(uint32_t bitmap_id, uint32_t colour);
  virtual ~VVisualBitmapEvent();
  VVisualBitmapEvent(const VVisualBitmapEvent&) = delete;
  VVisualBitmapEvent& operator=(const VVisualBitmapEvent&) = delete;

  // Draws the marker centred on (x, y) and answers the rectangle it covers (unclipped); draws
  // nothing at (-500, -500) or without a bitmap and answers an empty rectangle.
  virtual plat::Rect Draw(plat::gfx::DeviceContext& dc, int32_t x, int32_t y);
  // Copies the saved pixels back over the last drawing; an empty rectangle when there was none.
  virtual plat::Rect Restore(plat::gfx::DeviceContext& dc);

  const plat::Rect& GetRect() const { return rect_; }
  bool HasBitmap() const { return marker_ != nullptr; }

 private:
  plat::Rect rect_;
  uint32_t colour_;
  uint32_t bitmap_id_;
  std::shared_ptr<plat::gfx::Bitmap> marker_;
  std::shared_ptr<plat::gfx::Bitmap> background_;
};
