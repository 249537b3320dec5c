#pragma once
// Painting. Each window keeps an update region (client coordinates) and whether it must be
// erased. Invalidating adds to the region, validating takes from it; while the region is not
// empty and the window is visible and not locked, the queue hands out kPaint for it (after
// posted messages and input, before timers). begin_paint erases when asked (kEraseBkgnd),
// validates the region and gives the area to paint; update_window paints at once.
//
// Set-redraw locks (kSetRedraw with 0, released with 1) nest: painting waits until the
// outermost lock is released, and invalidations made meanwhile are kept. A lock on a window
// holds its children too.
//
// Invalidating a window that lacks ws::kClipChildren invalidates the children under the area
// as well, as the system's views expect.
//
// Everything here belongs to the window's thread.

#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"
#include "platform/ui/RectSet.h"

namespace plat::gfx {
class Bitmap;
class DeviceContext;
}  // namespace plat::gfx

namespace plat::ui {

// null rect: the whole client area.
bool invalidate_rect(Handle window, const Rect* rect, bool erase);
bool invalidate_region(Handle window, const RectSet& region, bool erase);
bool validate_rect(Handle window, const Rect* rect);
// The bounding box of the update region; false when it is empty. With erase, a pending erase
// is done now (kEraseBkgnd).
bool get_update_rect(Handle window, Rect* out, bool erase);
RectSet update_region(Handle window);
// Sends kPaint now when the window's update region is not empty (and it may paint).
bool update_window(Handle window);

namespace rdw {
constexpr uint32_t kInvalidate = 0x0001;
constexpr uint32_t kErase = 0x0004;
constexpr uint32_t kValidate = 0x0008;
constexpr uint32_t kNoErase = 0x0020;
constexpr uint32_t kNoChildren = 0x0040;
constexpr uint32_t kAllChildren = 0x0080;
constexpr uint32_t kUpdateNow = 0x0100;
constexpr uint32_t kEraseNow = 0x0200;
}  // namespace rdw
bool redraw_window(Handle window, const Rect* rect, uint32_t flags);

struct PaintStruct {
  PaintStruct();
  ~PaintStruct();
  PaintStruct(PaintStruct&&) noexcept;
  PaintStruct& operator=(PaintStruct&&) noexcept;

  // Draws into the window's surface in client coordinates, clipped to the area to paint. The
  // same context came with kEraseBkgnd (as its first parameter).
  std::unique_ptr<gfx::DeviceContext> dc;
  bool erase = false;  // the background still needs erasing (kEraseBkgnd answered 0)
  Rect paint;          // bounding box of the area to paint
  RectSet region;      // the area to paint
};
PaintStruct begin_paint(Handle window);
bool end_paint(Handle window, const PaintStruct& ps);

// A context for drawing into the client area outside painting (clipped to the client area).
std::unique_ptr<gfx::DeviceContext> client_dc(Handle window);
// The pixels of the client area (made when first asked for).
std::shared_ptr<gfx::Bitmap> window_surface(Handle window);

// Nesting depth of the window's set-redraw locks.
int32_t redraw_lock_count(Handle window);
// Paint messages handed out since the window was created (for tests and diagnostics).
uint32_t paint_count(Handle window);

}  // namespace plat::ui
