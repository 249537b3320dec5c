/*
 * Creates the two kinds of surface and copies pixels between them. Only an off-screen surface gets
 * a bitmap, so it alone can be the source of a blt; the primary surface forwards the copy to the
 * window named by its clipper, which must be set first.
 */
#include "platform/rm3d/Surface.h"

#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/rm3d/FailureSeam.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::rm3d {

Ref<Surface> Surface::make_offscreen(Size size) {
  if (seam::should_fail(Call::kCreateSurface) || size.cx <= 0 || size.cy <= 0) return nullptr;
  Ref<Surface> s = Ref<Surface>::adopt(new Surface(Kind::kOffscreen));
  s->bitmap_ = gfx::Bitmap::create(size);
  return s;
}

Ref<Surface> Surface::make_primary() {
  if (seam::should_fail(Call::kCreateSurface)) return nullptr;
  return Ref<Surface>::adopt(new Surface(Kind::kPrimary));
}

Surface::~Surface() = default;

int32_t Surface::width() const { return bitmap_ ? bitmap_->width() : 0; }
int32_t Surface::height() const { return bitmap_ ? bitmap_->height() : 0; }

bool Surface::set_clipper(Clipper* clipper) {
  clipper_ = Ref<Clipper>(clipper);
  return true;
}

bool Surface::blt(const Rect& destination, const Surface& source, const Rect& source_rect) {
  if (seam::should_fail(Call::kBlt) || !source.bitmap_) return false;
  // Each axis is limited separately: a 100x50 destination and a 64x80 source copy 64x50.
  const Size size{std::min(destination.width(), source_rect.width()),
                  std::min(destination.height(), source_rect.height())};
  // An empty copy succeeds before the window is looked up, so it returns true even without a
  // clipper.
  if (size.cx <= 0 || size.cy <= 0) return true;
  if (kind_ == Kind::kOffscreen) {
    for (int32_t y = 0; y < size.cy; ++y) {
      for (int32_t x = 0; x < size.cx; ++x) {
        // Source pixels equal to kColorNone are skipped, leaving the destination's pixel in place.
        const Color c = source.bitmap_->pixel(source_rect.left + x, source_rect.top + y);
        if (c != kColorNone) bitmap_->set_pixel(destination.left + x, destination.top + y, c);
      }
    }
    return true;
  }
  const Handle window = clipper_ ? clipper_->window() : 0;
  if (!window || !ui::is_window(window)) return false;
  auto dc = ui::client_dc(window);
  if (!dc) return false;
  // The client context measures from the window's client origin, while destination is in screen
  // coordinates.
  const Point at = ui::screen_to_client(window, Point{destination.left, destination.top});
  return dc->bit_blt(at, size, *source.bitmap_, Point{source_rect.left, source_rect.top},
                     gfx::rop::SrcCopy);
}

}  // namespace plat::rm3d
