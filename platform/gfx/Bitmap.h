#pragma once
// A picture of 32-bit pixels that device contexts draw into and blit from. A pixel holds a colour
// in the system's order, 0x00BBGGRR; the top byte is unused except in pictures loaded with an
// alpha channel (icons), where it holds the opacity. A monochrome bitmap holds only black
// (0x000000) and white (0xFFFFFF); colours written to it are mapped to the nearer of the two.
//
// Rows are stored top-down with no padding. A bitmap belongs to whoever holds its shared pointer;
// copying one is explicit (clone()). Not thread-safe: one thread draws into a bitmap at a time;
// a bitmap nobody changes any more may be read from any thread.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/gfx/PixelMemory.h"

namespace plat::gfx {

enum class BitmapFormat : uint8_t { Rgb32, Monochrome };

// Pixel storage that comes zeroed (but for reshape's) and is left alone until written; large
// pictures take their storage from the pictures' pool (PixelMemory.h), which reuses what closed
// pictures gave back.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (void* p = allocate_pixels(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t n) noexcept { release_pixels(p, n * sizeof(T)); }
  // Growing without a value leaves the new pixels as the storage holds them.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

class Bitmap {
 public:
  // A bitmap of the given size, all pixels black. A negative size counts as zero.
  static std::shared_ptr<Bitmap> create(Size size, BitmapFormat format = BitmapFormat::Rgb32);
  static std::shared_ptr<Bitmap> create_filled(Size size, Color fill,
                                               BitmapFormat format = BitmapFormat::Rgb32);

  Bitmap(Size size, BitmapFormat format);
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  std::shared_ptr<Bitmap> clone() const;
  // The part of the bitmap inside r (clipped to the bitmap), as a new bitmap of the same format.
  std::shared_ptr<Bitmap> cropped(const Rect& r) const;
  // A copy in the other format: colour to monochrome maps `background` to white and all else to
  // black, as a blit into a monochrome bitmap does.
  std::shared_ptr<Bitmap> converted_to_monochrome(Color background) const;

  int32_t width() const { return size_.cx; }
  int32_t height() const { return size_.cy; }
  Size size() const { return size_; }
  Rect rect() const { return {0, 0, size_.cx, size_.cy}; }
  BitmapFormat format() const { return format_; }
  bool is_monochrome() const { return format_ == BitmapFormat::Monochrome; }
  bool has_alpha() const { return has_alpha_; }
  void set_has_alpha(bool on) { has_alpha_ = on; }

  // The colour at (x, y) without the alpha byte; kColorNone outside the bitmap.
  Color pixel(int32_t x, int32_t y) const;
  // Sets one pixel (mapped to black or white in a monochrome bitmap); nothing outside.
  void set_pixel(int32_t x, int32_t y, Color c);
  void fill(Color c);

  // Gives the bitmap another size in place: the pixels of the top-left part both sizes share are
  // kept, the rest is `fill`. The storage is reused while the new size fits in it (it is never
  // given back), and grows to room for at least `room` pixels when it does not, so that a picture
  // growing step by step moves once.
  void resize(Size size, Color fill, size_t room = 0);
  // The same, with the pixels outside the shared part left as they happen to be (black in storage
  // the bitmap has not used before, unless a reshape, a fill or a resize that keeps or fills took
  // it: those do not zero it), for a caller that fills what it shows.
  void resize_unfilled(Size size, size_t room = 0);
  // The same, keeping only the pixels inside `keep` (rectangles of the bitmap as it is).
  void resize_keeping(Size size, const std::vector<Rect>& keep, size_t room = 0);
  // The same without keeping anything: every pixel is left as it happens to be (in storage given
  // back by another picture, that picture's), for a caller that writes every pixel it shows.
  void reshape(Size size, size_t room = 0);
  // The pixels the storage holds without growing.
  size_t capacity() const { return pixels_.capacity(); }

  // The colour a monochrome bitmap stores for c: the nearer of black and white.
  Color storable(Color c) const;

  uint32_t* scanline(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * size_.cx; }
  const uint32_t* scanline(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * size_.cx;
  }
  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }
  size_t size_in_bytes() const { return pixels_.size() * sizeof(uint32_t); }

  // True when both have the same size and the same colours (alpha bytes ignored).
  bool same_pixels(const Bitmap& other) const;

 private:
  Size size_;
  BitmapFormat format_;
  bool has_alpha_ = false;
  void resize(Size size, const Color* fill, const std::vector<Rect>* keep, size_t room);

  std::vector<uint32_t, PixelAllocator<uint32_t>> pixels_;
};

// The nearer of black and white to c, as a monochrome surface stores it.
constexpr Color monochrome_of(Color c) {
  return (static_cast<uint32_t>(red_of(c)) + green_of(c) + blue_of(c)) >= 384 ? 0xFFFFFFu : 0u;
}

}  // namespace plat::gfx
