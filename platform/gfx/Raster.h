#pragma once
// Inside the drawing module only: the pixels of a bitmap that a drawing call may touch (the
// effective clip, in device coordinates), walked span by span, and the tile of a brush.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/TextFormat.h"

namespace plat::gfx::detail {

class Raster {
 public:
  Raster(Bitmap& target, const Region& clip) : bitmap_(target), clip_(clip) {
    simple_ = clip.kind() != RegionKind::Complex;
    rect_ = clip.bounding_rect();
  }

  Bitmap& bitmap() { return bitmap_; }
  const Rect& bounds() const { return rect_; }
  // True when the clip is one rectangle (its bounds).
  bool simple() const { return simple_; }
  bool empty() const { return clip_.is_empty(); }

  // Calls fn(row, x0, x1, y) for each visible piece of the span [x0, x1) of row y.
  template <class Fn>
  void span(int32_t y, int32_t x0, int32_t x1, Fn&& fn) {
    if (x1 <= x0 || y < rect_.top || y >= rect_.bottom) return;
    if (simple_) {
      x0 = std::max(x0, rect_.left);
      x1 = std::min(x1, rect_.right);
      if (x0 < x1) fn(bitmap_.scanline(y), x0, x1, y);
      return;
    }
    const auto& bands = clip_.bands();
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int32_t v, const Region::Band& b) { return v < b.bottom; });
    if (it == bands.end() || it->top > y) return;
    for (const auto& s : it->spans) {
      if (s.left >= x1) break;
      int32_t a = std::max(x0, s.left), b = std::min(x1, s.right);
      if (a < b) fn(bitmap_.scanline(y), a, b, y);
    }
  }

  bool visible(int32_t x, int32_t y) const {
    if (simple_) return rect_.contains({x, y});
    return clip_.contains({x, y});
  }

  template <class Fn>
  void rect(const Rect& r, Fn&& fn) {
    Rect c = r.intersected(rect_);
    for (int32_t y = c.top; y < c.bottom; ++y) span(y, c.left, c.right, fn);
  }

  template <class Fn>
  void region(const Region& r, Fn&& fn) {
    for (const auto& b : r.bands()) {
      int32_t top = std::max(b.top, rect_.top), bottom = std::min(b.bottom, rect_.bottom);
      for (int32_t y = top; y < bottom; ++y) {
        for (const auto& s : b.spans) span(y, s.left, s.right, fn);
      }
    }
  }

 private:
  Bitmap& bitmap_;
  const Region& clip_;
  bool simple_ = true;
  Rect rect_;
};

// A brush made ready for one target: a tile of colours, with the pixels that a transparent
// hatch leaves alone marked, anchored at the brush origin (device coordinates).
struct BrushTile {
  int32_t width = 1;
  int32_t height = 1;
  std::vector<uint32_t> colors{0};
  std::vector<uint8_t> opaque{1};
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  bool solid = true;
  bool null = false;

  static BrushTile make(const Brush& brush, Color text_color, Color bk_color, BkMode mode,
                        int32_t origin_x, int32_t origin_y, const Bitmap& target);

  uint32_t color_at(int32_t x, int32_t y, bool& paint) const {
    if (solid) {
      paint = true;
      return colors[0];
    }
    int32_t tx = (x - origin_x) % width, ty = (y - origin_y) % height;
    if (tx < 0) tx += width;
    if (ty < 0) ty += height;
    size_t i = static_cast<size_t>(ty) * width + tx;
    paint = opaque[i] != 0;
    return colors[i];
  }
};

}  // namespace plat::gfx::detail
