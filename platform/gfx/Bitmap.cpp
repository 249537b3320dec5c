#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace plat::gfx {

std::shared_ptr<Bitmap> Bitmap::create(Size size, BitmapFormat format) {
  return std::make_shared<Bitmap>(size, format);
}

namespace {

// A size as bitmaps keep it: nothing negative, and empty as a whole when empty either way.
Size bitmap_size(Size size) {
  Size out{std::max(size.cx, 0), std::max(size.cy, 0)};
  return out.cx == 0 || out.cy == 0 ? Size{} : out;
}

size_t pixel_count(Size size) {
  return static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
}

}  // namespace

std::shared_ptr<Bitmap> Bitmap::create_filled(Size size, Color fill, BitmapFormat format) {
  // Every pixel is filled: the storage need not be zeroed first.
  const UnzeroedPixels unzeroed;
  auto b = create(size, format);
  b->fill(fill);
  return b;
}

Bitmap::Bitmap(Size size, BitmapFormat format) : size_(bitmap_size(size)), format_(format) {
  // Fresh storage is zeroed already: black, and untouched until drawn.
  pixels_.resize(pixel_count(size_));
}

void Bitmap::reshape(Size size, size_t room) {
  size = bitmap_size(size);
  const size_t count = pixel_count(size);
  if (count > pixels_.capacity()) {
    // The caller writes what it shows: storage given back by another picture is not zeroed first.
    const UnzeroedPixels unzeroed;
    decltype(pixels_) fresh;
    fresh.reserve(std::max(count, room));
    fresh.resize(count);
    pixels_.swap(fresh);
  } else {
    pixels_.resize(count);
  }
  size_ = size;
}

void Bitmap::resize(Size size, Color fill, size_t room) { resize(size, &fill, nullptr, room); }

void Bitmap::resize_unfilled(Size size, size_t room) { resize(size, nullptr, nullptr, room); }

void Bitmap::resize_keeping(Size size, const std::vector<Rect>& keep, size_t room) {
  resize(size, nullptr, &keep, room);
}

void Bitmap::resize(Size size, const Color* fill, const std::vector<Rect>* keep, size_t room) {
  size = bitmap_size(size);
  if (size == size_) return;
  const uint32_t value = fill ? storable(*fill) : 0u;
  const int32_t old_width = size_.cx;
  const int32_t rows = std::min(size.cy, size_.cy);
  const int32_t cols = std::min(size.cx, size_.cx);
  const size_t count = pixel_count(size);
  // The spans of row y that are kept, left to right (or right to left), within the shared part.
  std::vector<std::pair<int32_t, int32_t>> spans;
  const auto spans_of = [&](int32_t y, bool backwards) {
    spans.clear();
    if (!keep) {
      if (cols > 0) spans.emplace_back(0, cols);
      return;
    }
    for (const Rect& r : *keep) {
      if (y < r.top || y >= r.bottom) continue;
      const int32_t l = std::max(r.left, 0), rr = std::min(r.right, cols);
      if (l < rr) spans.emplace_back(l, rr);
    }
    std::sort(spans.begin(), spans.end());
    if (backwards) std::reverse(spans.begin(), spans.end());
  };
  if (count > pixels_.capacity()) {
    // Into new storage: the kept part row by row, the rest filled. Storage that is filled, or
    // left for a caller that writes what it shows, need not be zeroed first.
    std::optional<UnzeroedPixels> unzeroed;
    if (fill || keep) unzeroed.emplace();
    decltype(pixels_) fresh;
    fresh.reserve(std::max(count, room));
    unzeroed.reset();
    if (fill) {
      fresh.resize(count, value);
    } else {
      fresh.resize(count);
    }
    for (int32_t y = 0; y < rows; ++y) {
      spans_of(y, false);
      for (auto [l, r] : spans) {
        std::copy_n(pixels_.data() + static_cast<size_t>(y) * old_width + l, r - l,
                    fresh.data() + static_cast<size_t>(y) * size.cx + l);
      }
    }
    pixels_.swap(fresh);
    size_ = size;
    return;
  }
  // In place. Narrower rows move towards the start, so from the first row (and span) on; wider
  // rows move towards the end, so from the last back, each row's new right part filled once the
  // row has moved (it lies past every row still to move).
  if (count > pixels_.size()) pixels_.resize(count);
  uint32_t* data = pixels_.data();
  const bool backwards = size.cx > old_width;
  const auto move_row = [&](int32_t y) {
    uint32_t* to = data + static_cast<size_t>(y) * size.cx;
    const uint32_t* from = data + static_cast<size_t>(y) * old_width;
    spans_of(y, backwards);
    for (auto [l, r] : spans) std::memmove(to + l, from + l, sizeof(uint32_t) * (r - l));
    if (fill) std::fill(to + cols, to + size.cx, value);
  };
  if (!backwards) {
    for (int32_t y = 0; y < rows; ++y) move_row(y);
  } else {
    for (int32_t y = rows - 1; y >= 0; --y) move_row(y);
  }
  if (fill) std::fill(data + static_cast<size_t>(rows) * size.cx, data + count, value);
  pixels_.resize(count);
  size_ = size;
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
