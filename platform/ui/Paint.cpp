/*
 * Tracks which parts of each window need painting and owns the bitmap that each window draws into.
 * Invalidation adds to a window's update region and passes down to its children;
 * find_paint_message turns the first such region into a paint message, and begin_paint hands out a
 * clipped device context and empties the region. ensure_surface creates or resizes the bitmap on
 * demand and leaves the pixels under children unfilled until they show. Window procedures can
 * destroy windows, so code that goes on using a window after sending to it looks it up again by
 * handle.
 */
#include "platform/ui/Paint.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Caret.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {

using detail::WindowData;

namespace detail {

// Pixels to reserve for a surface: twice its size, but no more than a whole screen unless the
// picture itself is larger. On a 1920 by 1080 screen, 800 by 600 (480,000) reserves 960,000, while
// 1600 by 900 would double to 2,880,000 and is held to 2,073,600.
size_t picture_room(Size size) {
  const size_t pixels = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
  const Size screen = desktop_rect().size();
  const size_t whole_screen =
      static_cast<size_t>(std::max(screen.cx, 0)) * static_cast<size_t>(std::max(screen.cy, 0));
  return std::max(pixels, std::min(2 * pixels, whole_screen));
}

// The part of a client area that a surface has pixels for. A side longer than kMaxSurfaceSide is
// cut off, and the final intersection keeps an empty area empty although a surface is at least 1
// by 1.
Rect surface_cover(const Rect& client) {
  Size size{std::clamp(client.width(), 1, kMaxSurfaceSide),
            std::clamp(client.height(), 1, kMaxSurfaceSide)};
  return Rect::from_origin(client.top_left(), size).intersected(client);
}

// A window with a frame covers its whole rectangle. One that is all client area covers only what
// its surface reaches.
Rect drawn_cover(const WindowData& w, Point at) {
  Rect whole = Rect::from_origin(at, w.rect.size());
  Rect client = client_area_in_window(w).translated(at.x, at.y);
  return client != whole ? whole : surface_cover(client);
}

namespace {
bool g_skip_covered_parts = true;
}  // namespace

void set_skip_covered_parts(bool on) { g_skip_covered_parts = on; }

// Takes away what visible direct children cover; grandchildren need no visit, as they show only
// inside their parents. The area and the children's rectangles are both in this window's client
// coordinates.
RectSet shown_part(const WindowData& w, RectSet area) {
  if (!g_skip_covered_parts) return area;
  for (Handle c : w.children) {
    if (area.is_empty()) break;
    const WindowData* child = find(c);
    if (!child || (child->style & ws::kVisible) == 0) continue;
    area.subtract(drawn_cover(*child, child->rect.top_left()));
  }
  return area;
}

namespace {
void fill_area(gfx::Bitmap& surface, RectSet area, Color c) {
  // The loop writes straight into the scanlines, so this clipping is what keeps it inside the
  // bitmap.
  area.intersect(surface.rect());
  const uint32_t pixel = surface.storable(c);
  for (const Rect& r : area.rects()) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::fill_n(surface.scanline(y) + r.left, r.width(), pixel);
  }
}
}  // namespace

// Returns a surface of the current client size, clamped to between 1 and kMaxSurfaceSide per side.
// It can replace w.surface, so a pointer obtained earlier may refer to an outdated bitmap.
std::shared_ptr<gfx::Bitmap> ensure_surface(WindowData& w) {
  Rect client = client_area_in_window(w);
  Size size{std::clamp(client.width(), 1, kMaxSurfaceSide),
            std::clamp(client.height(), 1, kMaxSurfaceSide)};
  const Color background = gfx::system_color(gfx::sys_color::Window);
  // What children covered and no longer cover starts in the window colour, as a surface's
  // pixels do, before the window paints or shows it.
  if (w.surface && !w.unfilled.is_empty()) {
    RectSet uncovered = shown_part(w, w.unfilled);
    if (!uncovered.is_empty()) {
      fill_area(*w.surface, uncovered, background);
      // Only what was just filled is struck off; parts still under a child stay noted for a later
      // call.
      for (const Rect& r : uncovered.rects()) w.unfilled.subtract(r);
    }
  }
  if (w.surface && w.surface->size() == size) return w.surface;
  const Rect whole{0, 0, client.width(), client.height()};
  // What the window shows of its new pixels starts in the window colour; what its children
  // cover is left untouched (fresh storage costs no memory there) and filled once uncovered.
  const auto fill_shown = [&](const Rect& kept) {
    RectSet fresh(whole);
    fresh.subtract(kept);
    fill_area(*w.surface, shown_part(w, std::move(fresh)), background);
    // Covered pixels inside the kept area count as unfilled too, because only the shown old pixels
    // were handed to resize_keeping.
    RectSet covered(w.surface->rect());
    const RectSet shown = shown_part(w, RectSet(w.surface->rect()));
    for (const Rect& r : shown.rects()) covered.subtract(r);
    w.unfilled = std::move(covered);
  };
  // A surface nobody else holds (no device context draws into it) takes its new size in place:
  // a window that passes through several sizes while its frame settles, or that a person
  // resizes, touches no fresh memory for each size.
  if (w.surface && w.surface.use_count() == 1 && !w.surface->is_monochrome()) {
    const Rect kept = w.surface->rect();
    // Only what is seen of the old pixels is worth keeping (and moving).
    w.surface->resize_keeping(size, shown_part(w, RectSet(kept)).rects(), picture_room(size));
    w.surface->set_has_alpha(false);
    fill_shown(kept);
    return w.surface;
  }
  if (!w.surface) {
    // With room to grow into, untouched until used: a window whose frame is still settling
    // grows in place.
    w.surface = gfx::Bitmap::create({});
    w.surface->reshape(size, picture_room(size));
    fill_shown(Rect{});
    return w.surface;
  }
  // Someone else still holds the old bitmap, or it is monochrome, so it is left as it is and a new
  // one takes over. Going from 300 by 200 to 250 by 400 copies 200 rows of 250 pixels; the rest
  // keeps the background.
  auto fresh = gfx::Bitmap::create_filled(size, background);
  int32_t rows = std::min(size.cy, w.surface->height());
  int32_t cols = std::min(size.cx, w.surface->width());
  for (int32_t y = 0; y < rows; ++y) {
    std::copy_n(w.surface->scanline(y), cols, fresh->scanline(y));
  }
  w.surface = std::move(fresh);
  // The new bitmap is fully filled, so only unfilled parts copied from the old one can remain.
  w.unfilled.intersect(w.surface->rect());
  return w.surface;
}

gfx::Region to_region(const RectSet& set) {
  gfx::Region out;
  for (const Rect& r : set.rects()) out.unite(gfx::Region(r));
  return out;
}

// A window can paint only if it and all its ancestors are visible, not locked against redraw and
// not being destroyed. A parent that can no longer be found also makes it false.
bool paintable(const WindowData& w) {
  const WindowData* p = &w;
  while (p) {
    if ((p->style & ws::kVisible) == 0 || p->redraw_locks > 0 || p->destroying) return false;
    if (p->parent == kNullHandle) return true;
    p = find(p->parent);
  }
  return false;
}

void invalidate_tree(WindowData& w, const RectSet& area, bool erase, bool children) {
  // What shows changes once the area is painted (mark_drawn), not now.
  Rect client = client_rect(w.handle);
  RectSet part = area;
  part.intersect(client);
  if (part.is_empty()) return;
  w.update.add(part);
  // Only ever set here: a later invalidation without erase does not cancel an erase already asked
  // for.
  if (erase) w.erase_pending = true;
  // With kClipChildren the children keep their own regions, whatever the caller asked.
  if (!children || (w.style & ws::kClipChildren)) return;
  for (Handle c : w.children) {
    WindowData* child = find(c);
    if (!child || (child->style & ws::kVisible) == 0) continue;
    // From this window's client coordinates to the child's.
    Point offset = child->rect.top_left() + client_area_in_window(*child).top_left();
    RectSet mine = part.intersected(child->rect);
    if (mine.is_empty()) continue;
    mine.translate_by(-offset.x, -offset.y);
    invalidate_tree(*child, mine, erase, true);
  }
}

namespace {
// Searches depth first and tests a window before its children, so a parent paints before what lies
// on it. An invisible window hides its whole subtree from the search.
WindowData* first_to_paint(ThreadQueue& q, const std::vector<Handle>& list, Handle filter) {
  for (Handle h : list) {
    WindowData* w = find(h);
    if (!w || (w->style & ws::kVisible) == 0) continue;
    if (!w->update.is_empty() && paintable(*w) && matches_filter(h, filter)) return w;
    if (WindowData* c = first_to_paint(q, w->children, filter)) return c;
  }
  return nullptr;
}

void validate_tree(WindowData& w, const Rect* rect, bool children) {
  if (rect) {
    w.update.subtract(*rect);
  } else {
    w.update.clear();
  }
  // With nothing left to paint there is nothing to erase either; a partial validation keeps the
  // pending erase.
  if (w.update.is_empty()) w.erase_pending = false;
  if (!children) return;
  for (Handle c : w.children) {
    WindowData* child = find(c);
    if (!child) continue;
    if (rect) {
      Point offset = child->rect.top_left() + client_area_in_window(*child).top_left();
      Rect r = rect->translated(-offset.x, -offset.y);
      validate_tree(*child, &r, true);
    } else {
      validate_tree(*child, nullptr, true);
    }
  }
}

// Erases through the given context, or through one clipped to the update region.
bool send_erase(Handle h, gfx::DeviceContext* dc = nullptr) {
  WindowData* w = find(h);
  if (!w) return false;
  // Cleared before sending, so that a handler which calls begin_paint does not start a second
  // erase.
  w->erase_pending = false;
  std::unique_ptr<gfx::DeviceContext> own;
  if (!dc) {
    mark_drawn(*w, w->update);
    own = std::make_unique<gfx::DeviceContext>(ensure_surface(*w));
    own->set_system_clip(to_region(shown_part(*w, w->update)));
    dc = own.get();
  }
  // The context travels as a raw pointer in wparam and may be destroyed on return, so the message
  // must be sent, never posted, and the handler must not keep it.
  return send_local(h, msg::kEraseBkgnd, reinterpret_cast<WParam>(dc), 0) != 0;
}

void update_tree(Handle h, bool children) {
  update_window(h);
  if (!children) return;
  WindowData* w = find(h);
  if (!w) return;
  // A copy, because painting a child can create or destroy siblings; each handle is looked up
  // again when its turn comes.
  std::vector<Handle> list = w->children;
  for (Handle c : list) update_tree(c, true);
}
}  // namespace

bool find_paint_message(ThreadQueue& q, Handle filter, Message& out) {
  WindowData* w = first_to_paint(q, q.top_levels, filter);
  if (!w) return false;
  out = Message{w->handle, msg::kPaint, 0, 0, tick_count(), q.cursor_pos};
  return true;
}

void count_paint(Handle h) {
  if (WindowData* w = find(h)) ++w->paints;
}

}  // namespace detail

bool invalidate_rect(Handle window, const Rect* rect, bool erase) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  Rect area = rect ? *rect : client_rect(window);
  detail::invalidate_tree(*w, RectSet(area), erase, true);
  return true;
}

bool invalidate_region(Handle window, const RectSet& region, bool erase) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  detail::invalidate_tree(*w, region, erase, true);
  return true;
}

// Acts on this window alone; its children keep their update regions.
bool validate_rect(Handle window, const Rect* rect) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  detail::validate_tree(*w, rect, false);
  return true;
}

bool get_update_rect(Handle window, Rect* out, bool erase) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  // Measured before the erase is sent, since the handler may change the region or destroy the
  // window. The answer describes the state before erasing.
  Rect box = w->update.bounding_rect();
  if (out) *out = box;
  if (erase && w->erase_pending && !w->update.is_empty()) detail::send_erase(window);
  return !box.is_empty();
}

RectSet update_region(Handle window) {
  WindowData* w = detail::find(window);
  return w ? w->update : RectSet{};
}

bool update_window(Handle window) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  // Nothing to paint, or no way to paint now, still counts as success; a region that cannot be
  // painted yet stays for later.
  if (w->update.is_empty() || !detail::paintable(*w)) return true;
  detail::count_paint(window);
  detail::send_local(window, msg::kPaint, 0, 0);
  // What is painted at once is meant to be seen at once, even while the thread is busy.
  if (DisplayLink* link = display_link()) link->present_now();
  return true;
}

bool redraw_window(Handle window, const Rect* rect, uint32_t flags) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  // kAllChildren wins over kNoChildren; with neither, children are included unless the window
  // clips them.
  bool children = (flags & rdw::kAllChildren) ||
                  ((flags & rdw::kNoChildren) == 0 && (w->style & ws::kClipChildren) == 0);
  if (flags & rdw::kInvalidate) {
    Rect area = rect ? *rect : client_rect(window);
    bool erase = (flags & rdw::kErase) && !(flags & rdw::kNoErase);
    detail::invalidate_tree(*w, RectSet(area), erase, children);
  } else if (flags & rdw::kValidate) {
    detail::validate_tree(*w, rect, children);
  }
  // Looked up again before its erase state is read. Erasing comes before update_tree, so the
  // background is down when the paint messages go out.
  if ((flags & (rdw::kEraseNow | rdw::kUpdateNow)) && (w = detail::find(window)) &&
      w->erase_pending && detail::paintable(*w))
    detail::send_erase(window);
  if (flags & rdw::kUpdateNow) {
    detail::update_tree(window, children);
    if (DisplayLink* link = display_link()) link->present_now();
  }
  return true;
}

PaintStruct begin_paint(Handle window) {
  PaintStruct ps;
  WindowData* w = detail::find(window);
  if (!w) return ps;
  // The region is captured first because it is emptied below; the returned PaintStruct is then the
  // caller's only record of what to paint.
  ps.region = w->update.intersected(client_rect(window));
  ps.paint = ps.region.bounding_rect();
  detail::mark_drawn(*w, ps.region);
  ps.dc = std::make_unique<gfx::DeviceContext>(detail::ensure_surface(*w));
  // What the children cover is never seen: painting there would only touch memory.
  ps.dc->set_system_clip(detail::to_region(detail::shown_part(*w, ps.region)));
  if (w->erase_pending) {
    // True tells the caller that the window did not erase its background and the painter should.
    ps.erase = !detail::send_erase(window, ps.dc.get());
    if ((w = detail::find(window)) == nullptr) return ps;
  }
  // Emptying the region is what stops find_paint_message from offering this window again.
  w->update.clear();
  w->erase_pending = false;
  auto caret = caret_info();
  // in_paint records that this call hid the caret, so a nested begin_paint does not hide it twice
  // and end_paint shows it exactly once.
  if (!w->in_paint && caret && caret->owner == window) {
    hide_caret(window);
    w->in_paint = true;
  }
  return ps;
}

bool end_paint(Handle window, const PaintStruct&) {
  WindowData* w = detail::find(window);
  if (!w) return false;
  if (w->in_paint) {
    w->in_paint = false;
    show_caret(window);
  }
  return true;
}

// Defined here, where DeviceContext is a complete type, as destroying the owned context requires.
PaintStruct::PaintStruct() = default;
PaintStruct::~PaintStruct() = default;
PaintStruct::PaintStruct(PaintStruct&&) noexcept = default;
PaintStruct& PaintStruct::operator=(PaintStruct&&) noexcept = default;

// Draws on the whole client area outside the paint cycle: the update region is neither consulted
// nor emptied. The clip is fixed at creation and does not follow children that move later.
std::unique_ptr<gfx::DeviceContext> client_dc(Handle window) {
  WindowData* w = detail::find(window);
  if (!w) return nullptr;
  detail::mark_drawn(*w, RectSet(client_rect(window)));
  auto dc = std::make_unique<gfx::DeviceContext>(detail::ensure_surface(*w));
  dc->set_system_clip(detail::to_region(detail::shown_part(*w, RectSet(client_rect(window)))));
  return dc;
}

// May create or resize the surface as a side effect. While the caller holds the result, a size
// change makes a new bitmap and leaves this one behind.
std::shared_ptr<gfx::Bitmap> window_surface(Handle window) {
  WindowData* w = detail::find(window);
  return w ? detail::ensure_surface(*w) : nullptr;
}

int32_t redraw_lock_count(Handle window) {
  WindowData* w = detail::find(window);
  return w ? w->redraw_locks : 0;
}

// Counts paint messages dispatched or sent by update_window, not calls of begin_paint.
uint32_t paint_count(Handle window) {
  WindowData* w = detail::find(window);
  return w ? w->paints : 0;
}

}  // namespace plat::ui
