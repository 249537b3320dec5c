#pragma once
// A picture the retained scene draws into or shows: an off-screen surface holds its own pixels
// (0x00BBGGRR, as the drawing layer keeps them); the primary surface stands for the display and
// shows what is copied into it in the window its clipper names. Headless, nothing is ever lost;
// is_lost and restore keep the display's contract for callers that test it.

#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/rm3d/Object.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::rm3d {

// Names the window a primary surface draws into.
class Clipper : public Object {
 public:
  Clipper() = default;
  void set_window(uint32_t window) { window_ = window; }
  uint32_t window() const { return window_; }

 private:
  uint32_t window_ = 0;
};

class Surface : public Object {
 public:
  enum class Kind : uint8_t { kPrimary, kOffscreen };

  // An off-screen surface of the given size, black.
  static Ref<Surface> make_offscreen(Size size);
  static Ref<Surface> make_primary();

  Kind kind() const { return kind_; }
  int32_t width() const;
  int32_t height() const;
  // The pixels of an off-screen surface; null for the primary surface.
  const std::shared_ptr<gfx::Bitmap>& bitmap() const { return bitmap_; }

  bool set_clipper(Clipper* clipper);
  Clipper* clipper() const { return clipper_.get(); }
  // Copies `source_rect` of `source` to `destination` (in screen coordinates for the primary
  // surface, which draws into its clipper's window, clipped to the window's client area). Sizes
  // that differ are not stretched: the smaller of the two is copied. False without a clipped
  // window for the primary surface, or through the test seam.
  bool blt(const Rect& destination, const Surface& source, const Rect& source_rect);
  bool is_lost() const { return false; }
  bool restore() { return true; }

 protected:
  ~Surface() override;

 private:
  explicit Surface(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::shared_ptr<gfx::Bitmap> bitmap_;
  Ref<Clipper> clipper_;
};

}  // namespace plat::rm3d
