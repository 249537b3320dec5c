/*
 * Turns a scroll range and a rectangle into the places of a bar's parts, and a pixel back into a
 * position. Distances are measured along the bar from its start, so one calculation serves
 * vertical and horizontal bars. The arrow size leaves the track, and the track and the page give
 * the thumb. Hit testing and painting take the thumb from the same function, so they agree on
 * where it lies.
 */
#include "platform/ui/ScrollBarLayout.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"

namespace plat::ui {
namespace {

constexpr int32_t kMinThumb = 8;

// A small filled triangle pointing along the bar, centred in the arrow button.
void draw_arrow(gfx::DeviceContext& dc, const Rect& r, bool vertical, bool toward_start,
                Color ink) {
  int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A quarter of the button's shorter side, but at least 2 rows: a 17 by 17 button gives 4 rows,
  // 1, 3, 5 and 7 pixels wide.
  int32_t s = std::max(2, std::min(r.width(), r.height()) / 4);
  for (int32_t i = 0; i < s; ++i) {
    // Row i from the tip: 2i+1 pixels wide.
    int32_t along = toward_start ? -s / 2 + i : s / 2 - i;
    Rect line = vertical ? Rect{cx - i, cy + along, cx + i + 1, cy + along + 1}
                         : Rect{cx + along, cy - i, cx + along + 1, cy + i + 1};
    dc.fill_solid_rect(line, ink);
  }
}

}  // namespace

int32_t ScrollBarLayout::arrow_size() const {
  int32_t across = vertical ? rect.width() : rect.height();
  // Halving the length keeps the buttons of a short bar from overlapping: 20 long and 17 thick
  // gives two arrows of 10 and no track.
  return std::min(across, length() / 2);
}

// Example: a bar 134 long and 17 thick has a track of 100. With range 0 to 199 and page 50 the
// thumb is 25 long, and position 75 starts it at 17 + 75 * 75 / 150 = 54.
void ScrollBarLayout::thumb_span(int32_t pos, int32_t& start, int32_t& size) const {
  int32_t track = length() - 2 * arrow_size();
  int32_t across = vertical ? rect.width() : rect.height();
  int64_t span = static_cast<int64_t>(range.max) - range.min + 1;
  size = range.page > 0 ? static_cast<int32_t>(track * static_cast<int64_t>(range.page) / span)
                        : across;
  // The minimum is capped at the track too, since std::clamp needs its lower bound no higher than
  // its upper one.
  size = std::clamp(size, std::min(kMinThumb, track), track);
  int64_t room = static_cast<int64_t>(range.max_pos()) - range.min;
  start =
      arrow_size() +
      (room > 0
           ? static_cast<int32_t>((track - size) * (static_cast<int64_t>(pos) - range.min) / room)
           : 0);
}

Rect ScrollBarLayout::thumb_rect() const {
  if (!range.scrollable()) return {};
  int32_t track = length() - 2 * arrow_size();
  if (track < kMinThumb) return {};
  int32_t start = 0, size = 0;
  thumb_span(thumb_pos, start, size);
  return vertical ? Rect{rect.left, rect.top + start, rect.right, rect.top + start + size}
                  : Rect{rect.left + start, rect.top, rect.left + start + size, rect.bottom};
}

int32_t ScrollBarLayout::position_at(int32_t along) const {
  int32_t start = 0, size = 0;
  // Just the size is used; it doesn't depend on the position, so range.min will do.
  thumb_span(range.min, start, size);
  int32_t track = length() - 2 * arrow_size() - size;
  // A thumb that fills the track has no travel, and the division below would be by zero.
  if (track <= 0) return range.min;
  int64_t room = static_cast<int64_t>(range.max_pos()) - range.min;
  int64_t offset = std::clamp(along - arrow_size(), 0, track);
  // Adding half the travel rounds to the nearest position: offset 37 of 75 with room 150 gives
  // (5550 + 37) / 75 = 74. As thumb_span rounds down, position 75 also comes back as 74.
  return static_cast<int32_t>(range.min + (offset * room + track / 2) / track);
}

ScrollPart ScrollBarLayout::hit_test(Point p) const {
  if (!rect.contains(p)) return ScrollPart::None;
  int32_t along = vertical ? p.y - rect.top : p.x - rect.left;
  int32_t arrow = arrow_size();
  // The arrows are tested before the thumb, so they answer even when there is nothing to scroll.
  if (along < arrow) return ScrollPart::LineUp;
  if (along >= length() - arrow) return ScrollPart::LineDown;
  Rect t = thumb_rect();
  if (t.is_empty()) return ScrollPart::None;  // nothing to scroll: the channel does nothing
  int32_t t0 = vertical ? t.top : t.left, t1 = vertical ? t.bottom : t.right;
  int32_t at = vertical ? p.y : p.x;
  if (at < t0) return ScrollPart::PageUp;
  if (at >= t1) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

void ScrollBarLayout::paint(gfx::DeviceContext& dc, const Look& look) const {
  namespace sc = gfx::sys_color;
  const Rect& c = rect;
  bool v = vertical;
  int32_t arrow = arrow_size();
  bool enabled = look.enabled && range.scrollable();
  // The channel.
  dc.fill_solid_rect(c, gfx::system_color(sc::ScrollBar));
  Rect t = thumb_rect();
  if (look.pressed == ScrollPart::PageUp || look.pressed == ScrollPart::PageDown) {
    // The held part of the channel shows dark.
    Rect held = c;
    if (look.pressed == ScrollPart::PageUp) {
      if (v) {
        held.top = c.top + arrow;
        held.bottom = t.top;
      } else {
        held.left = c.left + arrow;
        held.right = t.left;
      }
    } else {
      if (v) {
        held.top = t.bottom;
        held.bottom = c.bottom - arrow;
      } else {
        held.left = t.right;
        held.right = c.right - arrow;
      }
    }
    dc.fill_solid_rect(held, gfx::system_color(sc::BtnShadow));
  }
  auto button = [&](Rect r, bool pressed) {
    dc.fill_solid_rect(r, gfx::system_color(sc::BtnFace));
    if (pressed) {
      dc.draw_edge(r, gfx::edge::SunkenOuter, gfx::edge_side::Rect | gfx::edge_side::Flat);
    } else {
      dc.draw_edge(r, gfx::edge::Raised, gfx::edge_side::Rect);
    }
  };
  Rect first = v ? Rect{c.left, c.top, c.right, c.top + arrow}
                 : Rect{c.left, c.top, c.left + arrow, c.bottom};
  Rect last = v ? Rect{c.left, c.bottom - arrow, c.right, c.bottom}
                : Rect{c.right - arrow, c.top, c.right, c.bottom};
  button(first, look.pressed == ScrollPart::LineUp);
  button(last, look.pressed == ScrollPart::LineDown);
  Color on = gfx::system_color(sc::BtnText), off = gfx::system_color(sc::GrayText);
  draw_arrow(dc, first, v, true, enabled && !(look.disabled_arrows & esb::kDisableLtUp) ? on : off);
  draw_arrow(dc, last, v, false, enabled && !(look.disabled_arrows & esb::kDisableRtDn) ? on : off);
  // Drawn after the channel so that it lies on top; a held thumb looks no different.
  if (enabled && !t.is_empty()) button(t, false);
  if (look.focused && !t.is_empty()) {
    Rect f = t;
    f.inflate_by(-3, -3);
    dc.draw_focus_rect(f);
  }
}

}  // namespace plat::ui
