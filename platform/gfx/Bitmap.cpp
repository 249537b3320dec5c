#include "platform/gfx/Bitmap.h"

#include <algorithm>

namespace plat::gfx {

std::shared_ptr<Bitmap> Bitmap::create(Size size, BitmapFormat format) {
  return std::make_shared<Bitmap>(size, format);
}

std::shared_ptr<Bitmap> Bitmap::create_filled(Size size, Color fill, BitmapFormat format) {
  auto b = create(size, format);
  b->fill(fill);
  return b;
}

Bitmap::Bitmap(Size size, BitmapFormat format)
    : size_(std::max(size.cx, 0), std::max(size.cy, 0)), format_(format) {
  if (size_.cx == 0 || size_.cy == 0) size_ = {};
  pixels_.assign(static_cast<size_t>(size_.cx) * static_cast<size_t>(size_.cy), 0u);
}

std::shared_ptr<Bitmap> Bitmap::clone() const {
  auto b = create(size_, format_);
  b->pixels_ = pixels_;
  b->has_alpha_ = has_alpha_;
  return b;
}

std::shared_ptr<Bitmap> Bitmap::cropped(const Rect& r) const {
  Rect c = r.intersected(rect());
  auto b = create(c.size(), format_);
  b->has_alpha_ = has_alpha_;
  for (int32_t y = 0; y < c.height(); ++y) {
    const uint32_t* src = scanline(c.top + y) + c.left;
    std::copy(src, src + c.width(), b->scanline(y));
  }
  return b;
}

std::shared_ptr<Bitmap> Bitmap::converted_to_monochrome(Color background) const {
  auto b = create(size_, BitmapFormat::Monochrome);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    b->pixels_[i] = (pixels_[i] & 0xFFFFFFu) == (background & 0xFFFFFFu) ? 0xFFFFFFu : 0u;
  }
  return b;
}

Color Bitmap::pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= size_.cx || y >= size_.cy) return kColorNone;
  return scanline(y)[x] & 0xFFFFFFu;
}

void Bitmap::set_pixel(int32_t x, int32_t y, Color c) {
  if (x < 0 || y < 0 || x >= size_.cx || y >= size_.cy) return;
  scanline(y)[x] = storable(c);
}

void Bitmap::fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), storable(c)); }

Color Bitmap::storable(Color c) const {
  return is_monochrome() ? monochrome_of(c) : (c & 0xFFFFFFu);
}

bool Bitmap::same_pixels(const Bitmap& other) const {
  if (size_ != other.size_) return false;
  for (size_t i = 0; i < pixels_.size(); ++i) {
    if ((pixels_[i] ^ other.pixels_[i]) & 0xFFFFFFu) return false;
  }
  return true;
}

}  // namespace plat::gfx
