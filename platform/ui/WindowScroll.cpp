/*
 * Keeps the scroll state of a window's own two bars in its WindowData and turns mouse input on
 * them into scroll messages. The setters and getters pass sb::kCtl on as messages to a scroll bar
 * control instead. A press on the thumb starts a drag: scroll_bar_click records it and takes the
 * capture, then scroll_bar_drag follows the mouse until the button is released or the capture is
 * lost. Neither function changes the stored position; that is left to whoever handles the messages
 * and calls set_scroll_info.
 */
#include "platform/ui/WindowScroll.h"

#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

uint32_t style_bit(int32_t bar) { return bar == sb::kVert ? ws::kVScroll : ws::kHScroll; }

// Guards the per-bar arrays: only these two values may index scroll and scroll_arrows, so sb::kCtl
// and sb::kBoth must be turned away first.
bool is_window_bar(int32_t bar) { return bar == sb::kHorz || bar == sb::kVert; }

// The bar's place in window coordinates, whether or not the style shows it.
Rect bar_place(const detail::WindowData& w, int32_t bar) {
  // The bars lie just outside the client area. With a client area from (4, 24) to (304, 224), the
  // vertical bar starts at x = 304 and spans y 24 to 224, the horizontal one starts at y = 224 and
  // spans x 4 to 304. The corner between them belongs to neither.
  Rect client = detail::client_area_in_window(w);
  if (bar == sb::kVert)
    return {client.right, client.top, client.right + ScrollBarLayout::kThickness, client.bottom};
  return {client.left, client.bottom, client.right, client.bottom + ScrollBarLayout::kThickness};
}

ScrollBarLayout layout_of(const detail::WindowData& w, int32_t bar) {
  ScrollBarLayout l;
  l.rect = bar_place(w, bar);
  l.vertical = bar == sb::kVert;
  l.range = w.scroll[bar];
  // During a drag the thumb follows the mouse through scroll_track, even if the window has not yet
  // set its position to match.
  l.thumb_pos = w.scroll_drag == bar ? w.scroll_track : l.range.pos;
  return l;
}

}  // namespace

int32_t set_scroll_info(Handle window, int32_t bar, const ScrollInfo& info, bool redraw) {
  if (bar == sb::kCtl) {
    return static_cast<int32_t>(
        send_message(window, sbm::kSetScrollInfo, redraw ? 1 : 0, reinterpret_cast<LParam>(&info)));
  }
  detail::WindowData* w = detail::find(window);
  if (!w || !is_window_bar(bar)) return 0;
  // The bar shows the new range or place.
  detail::mark_placed(*w, RectSet(w->rect));
  ScrollRange& range = w->scroll[bar];
  int32_t pos = range.set(info);
  // A bar with nothing to scroll goes away unless asked to stay (disabled); it comes back when
  // there is something to scroll.
  if (info.mask & (sif::kRange | sif::kPage)) {
    bool want = range.scrollable() || (info.mask & sif::kDisableNoScroll) != 0;
    show_scroll_bar(window, bar, want);
  }
  return pos;
}

bool get_scroll_info(Handle window, int32_t bar, ScrollInfo& info) {
  if (bar == sb::kCtl)
    return send_message(window, sbm::kGetScrollInfo, 0, reinterpret_cast<LParam>(&info)) != 0;
  detail::WindowData* w = detail::find(window);
  if (!w || !is_window_bar(bar)) return false;
  const ScrollRange& range = w->scroll[bar];
  range.get(info, range.pos);
  return true;
}

// Works for a control too, since both calls below handle sb::kCtl. A failed read returns 0, which
// looks the same as a previous position of 0.
int32_t set_scroll_pos(Handle window, int32_t bar, int32_t pos, bool redraw) {
  ScrollInfo before;
  before.mask = sif::kPos;
  if (!get_scroll_info(window, bar, before)) return 0;
  ScrollInfo info;
  info.mask = sif::kPos;
  info.pos = pos;
  set_scroll_info(window, bar, info, redraw);
  return before.pos;
}

int32_t scroll_pos(Handle window, int32_t bar) {
  ScrollInfo info;
  info.mask = sif::kPos;
  return get_scroll_info(window, bar, info) ? info.pos : 0;
}

bool set_scroll_range(Handle window, int32_t bar, int32_t min, int32_t max, bool redraw) {
  ScrollInfo info;
  info.mask = sif::kRange;
  info.min = min;
  info.max = max;
  if (bar != sb::kCtl && !detail::find(window)) return false;
  set_scroll_info(window, bar, info, redraw);
  return true;
}

bool scroll_range(Handle window, int32_t bar, int32_t& min, int32_t& max) {
  ScrollInfo info;
  info.mask = sif::kRange;
  if (!get_scroll_info(window, bar, info)) return false;
  min = info.min;
  max = info.max;
  return true;
}

bool show_scroll_bar(Handle window, int32_t bar, bool show) {
  if (!detail::find(window)) return false;
  // Any other value, sb::kCtl included, gives no bits and is refused.
  uint32_t bits = bar == sb::kBoth     ? (ws::kHScroll | ws::kVScroll)
                  : is_window_bar(bar) ? style_bit(bar)
                                       : 0;
  if (bits == 0) return false;
  modify_style(window, show ? 0 : bits, show ? bits : 0);
  return true;
}

bool enable_scroll_bar(Handle window, int32_t bar, uint32_t arrows) {
  detail::WindowData* w = detail::find(window);
  if (!w) return false;
  detail::mark_placed(*w, RectSet(w->rect));
  for (int32_t b : {sb::kHorz, sb::kVert}) {
    // The new flags replace the old ones, so passing one arrow's flag enables the other arrow
    // again.
    if (bar == b || bar == sb::kBoth) w->scroll_arrows[b] = arrows & esb::kDisableBoth;
  }
  return bar == sb::kBoth || is_window_bar(bar);
}

Rect scroll_bar_rect(Handle window, int32_t bar) {
  detail::WindowData* w = detail::find(window);
  if (!w || !is_window_bar(bar) || (w->style & style_bit(bar)) == 0) return {};
  return bar_place(*w, bar);
}

namespace detail {

bool scroll_bar_hit(const WindowData& w, Point window_point, int32_t& hit) {
  // Bars whose style bit is clear are skipped, because bar_place gives a rectangle for them as
  // well.
  for (int32_t bar : {sb::kVert, sb::kHorz}) {
    if ((w.style & style_bit(bar)) && bar_place(w, bar).contains(window_point)) {
      hit = bar == sb::kVert ? kHtVScroll : kHtHScroll;
      return true;
    }
  }
  return false;
}

ScrollBarLayout scroll_bar_layout(const WindowData& w, int32_t bar) { return layout_of(w, bar); }

ScrollBarLayout::Look scroll_bar_look(const WindowData& w, int32_t bar) {
  ScrollBarLayout::Look look;
  look.enabled = (w.style & ws::kDisabled) == 0;
  look.disabled_arrows = w.scroll_arrows[bar];
  return look;
}

void scroll_bar_click(Handle window, int32_t hit, Point screen_point) {
  WindowData* w = find(window);
  if (!w || !is_window_enabled(window)) return;
  int32_t bar = hit == kHtVScroll ? sb::kVert : sb::kHorz;
  ScrollBarLayout l = layout_of(*w, bar);
  // Brings the desktop point into window coordinates, the space the layout's rectangles use.
  Point at = screen_point - window_rect(window).top_left();
  // kEndScroll stands for "nothing to do" here: a disabled arrow or a part without an action
  // leaves it in place, and no message is sent.
  uint16_t code = sb::kEndScroll;
  bool disabled_up = (w->scroll_arrows[bar] & esb::kDisableLtUp) != 0;
  bool disabled_down = (w->scroll_arrows[bar] & esb::kDisableRtDn) != 0;
  switch (l.hit_test(at)) {
    case ScrollPart::LineUp:
      if (!disabled_up) code = sb::kLineUp;
      break;
    case ScrollPart::LineDown:
      if (!disabled_down) code = sb::kLineDown;
      break;
    case ScrollPart::PageUp:
      code = sb::kPageUp;
      break;
    case ScrollPart::PageDown:
      code = sb::kPageDown;
      break;
    case ScrollPart::Thumb: {
      Rect t = l.thumb_rect();
      mark_placed(*w, RectSet(w->rect));
      w->scroll_drag = bar;
      // Remembers how far into the thumb the press landed, so that the thumb does not jump to the
      // mouse on the first move. The drag state is complete before the capture is taken.
      w->scroll_grab = bar == sb::kVert ? at.y - t.top : at.x - t.left;
      w->scroll_track = l.range.pos;
      set_capture(window);
      return;
    }
    default:
      break;
  }
  if (code == sb::kEndScroll || !l.range.scrollable()) return;
  uint32_t message = bar == sb::kVert ? msg::kVScroll : msg::kHScroll;
  // The handler may do anything to the window, so w is not used from here on; the second message
  // goes by handle.
  send_message(window, message, make_wparam(code, 0), 0);
  send_message(window, message, make_wparam(sb::kEndScroll, 0), 0);
}

bool scroll_bar_drag(Handle window, uint32_t message, LParam lparam) {
  WindowData* w = find(window);
  // A negative scroll_drag means no drag is under way, and the message is left to the caller.
  if (!w || w->scroll_drag < 0) return false;
  int32_t bar = w->scroll_drag;
  uint32_t scroll_message = bar == sb::kVert ? msg::kVScroll : msg::kHScroll;
  if (message == msg::kMouseMove) {
    ScrollBarLayout l = layout_of(*w, bar);
    // The mouse in window coordinates: the client point moved by the client area's place.
    Point at = point_of(lparam) + client_area_in_window(*w).top_left();
    // The offset of the thumb's leading edge from the start of the bar. With the bar's top at 20
    // and a grab of 6, a mouse at y = 60 gives 60 - 20 - 6 = 34.
    int32_t along = (bar == sb::kVert ? at.y - l.rect.top : at.x - l.rect.left) - w->scroll_grab;
    int32_t pos = l.position_at(along);
    // Mouse moves that give the same position send nothing. The track is stored before sending, so
    // a layout asked for by the handler already has the new place.
    if (pos != w->scroll_track) {
      mark_placed(*w, RectSet(w->rect));
      w->scroll_track = pos;
      send_message(window, scroll_message, make_wparam(sb::kThumbTrack, static_cast<uint32_t>(pos)),
                   0);
    }
    return true;
  }
  if (message == msg::kLButtonUp) {
    int32_t pos = w->scroll_track;
    mark_placed(*w, RectSet(w->rect));
    // Ended before the capture is released, so that a kCaptureChanged arriving from the release
    // finds no drag and is not taken for a lost one. The position was copied out first for the
    // final message.
    w->scroll_drag = -1;
    release_capture();
    send_message(window, scroll_message,
                 make_wparam(sb::kThumbPosition, static_cast<uint32_t>(pos)), 0);
    send_message(window, scroll_message, make_wparam(sb::kEndScroll, 0), 0);
    return true;
  }
  // The capture went elsewhere: the drag is dropped without a final position or kEndScroll, and
  // the thumb goes back to the stored position.
  if (message == msg::kCaptureChanged && capture_window() != window) {
    mark_placed(*w, RectSet(w->rect));
    w->scroll_drag = -1;
    return true;
  }
  return false;
}

}  // namespace detail

}  // namespace plat::ui
