#include "platform/ui/DisplayLink.h"

#include <atomic>

#include "platform/ui/UiState.h"

namespace plat::ui {

namespace {

std::atomic<DisplayLink*> g_link{nullptr};
std::atomic<uint32_t> g_link_thread{0};
std::atomic<uint64_t> g_screen_changes{0};
std::atomic<uint64_t> g_arrangement_changes{0};
// Parts drawn are kept as at most this many rectangles; more become their bounding rectangle.
constexpr size_t kMostDrawnParts = 16;

}  // namespace

void set_display_link(DisplayLink* link) {
  g_link_thread.store(link ? detail::current_thread_id() : 0);
  g_link.store(link);
}

DisplayLink* display_link() {
  DisplayLink* link = g_link.load();
  return link && g_link_thread.load() == detail::current_thread_id() ? link : nullptr;
}

uint64_t screen_changes() { return g_screen_changes.load(std::memory_order_relaxed); }

uint64_t arrangement_changes() { return g_arrangement_changes.load(std::memory_order_relaxed); }

std::vector<Rect> take_drawn_parts(Handle top_level) {
  detail::WindowData* w = detail::find(top_level);
  if (!w || w->parent != kNullHandle) return {};
  std::vector<Rect> parts = w->drawn.rects();
  w->drawn.clear();
  return parts;
}

namespace detail {

void mark_screen_changed() {
  g_screen_changes.fetch_add(1, std::memory_order_relaxed);
  g_arrangement_changes.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Adds a part of the window's client area (client coordinates) to its top-level window's drawn
// parts.
void add_drawn(WindowData& w, const RectSet& part) {
  g_screen_changes.fetch_add(1, std::memory_order_relaxed);
  WindowData* top = &w;
  while (top->parent != kNullHandle) {
    WindowData* parent = find(top->parent);
    if (!parent) return;
    top = parent;
  }
  const Point at = client_origin_on_screen(w) - top->rect.top_left();
  for (const Rect& r : part.rects()) top->drawn.add(r.translated(at.x, at.y));
  if (top->drawn.rects().size() > kMostDrawnParts) top->drawn = RectSet(top->drawn.bounding_rect());
}

}  // namespace

void mark_drawn(WindowData& w, const RectSet& part) { add_drawn(w, part); }

void mark_placed(WindowData& w, const RectSet& area) {
  WindowData* parent = w.parent != kNullHandle ? find(w.parent) : nullptr;
  if (!parent) return mark_screen_changed();
  add_drawn(*parent, area);
}

void wake_display(uint32_t thread_id) {
  DisplayLink* link = g_link.load();
  // The thread itself is not waiting while it posts.
  if (link && g_link_thread.load() == thread_id && thread_id != current_thread_id()) link->wake();
}

}  // namespace detail

}  // namespace plat::ui
