#include "platform/ctl/ScrollBar.h"

#include <algorithm>

#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

constexpr uintptr_t kRepeatTimer = 1;
constexpr uint32_t kFirstDelayMs = 400;  // before a held arrow starts repeating
constexpr uint32_t kRepeatMs = 50;
constexpr int32_t kMinThumb = 8;

}  // namespace

int32_t ScrollRange::max_pos() const {
  int64_t m = static_cast<int64_t>(max) - std::max<int64_t>(static_cast<int64_t>(page) - 1, 0);
  return static_cast<int32_t>(std::max<int64_t>(m, min));
}

int32_t ScrollRange::set(const ScrollInfo& info) {
  if (info.mask & sif::kRange) {
    min = info.min;
    max = std::max(info.min, info.max);
  }
  if (info.mask & sif::kPage) {
    int64_t span = static_cast<int64_t>(max) - min + 1;
    page = static_cast<uint32_t>(std::min<int64_t>(info.page, span));
  }
  if (info.mask & sif::kPos) pos = info.pos;
  pos = std::clamp(pos, min, max_pos());
  return pos;
}

void ScrollRange::get(ScrollInfo& info, int32_t track_pos) const {
  if (info.mask & sif::kRange) {
    info.min = min;
    info.max = max;
  }
  if (info.mask & sif::kPage) info.page = page;
  if (info.mask & sif::kPos) info.pos = pos;
  if (info.mask & sif::kTrackPos) info.track_pos = track_pos;
}

int32_t ScrollRange::set_pos(int64_t position) {
  int32_t old = pos;
  pos = static_cast<int32_t>(std::clamp<int64_t>(position, min, max_pos()));
  return old;
}

int32_t ScrollRange::target(uint16_t code, int32_t line, int32_t track_pos) const {
  int64_t step_page = std::max<int64_t>(page, 1);
  int64_t t = pos;
  switch (code) {
    case sb::kLineUp: t = static_cast<int64_t>(pos) - line; break;
    case sb::kLineDown: t = static_cast<int64_t>(pos) + line; break;
    case sb::kPageUp: t = pos - step_page; break;
    case sb::kPageDown: t = pos + step_page; break;
    case sb::kTop: t = min; break;
    case sb::kBottom: t = max_pos(); break;
    case sb::kThumbTrack:
    case sb::kThumbPosition: t = track_pos; break;
    default: break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(t, min, max_pos()));
}

ScrollBar::~ScrollBar() = default;

bool ScrollBar::vertical() const { return (style() & sbs::kVert) != 0; }

bool ScrollBar::usable() const { return ui::is_window_enabled(handle()) && range_.scrollable(); }

int32_t ScrollBar::length() const {
  Rect c = ui::client_rect(handle());
  return vertical() ? c.height() : c.width();
}

int32_t ScrollBar::arrow_size() const {
  Rect c = ui::client_rect(handle());
  int32_t across = vertical() ? c.width() : c.height();
  return std::min(across, length() / 2);
}

void ScrollBar::thumb_span(int32_t pos, int32_t& start, int32_t& size) const {
  int32_t track = length() - 2 * arrow_size();
  Rect c = ui::client_rect(handle());
  int32_t across = vertical() ? c.width() : c.height();
  int64_t span = static_cast<int64_t>(range_.max) - range_.min + 1;
  size = range_.page > 0 ? static_cast<int32_t>(track * static_cast<int64_t>(range_.page) / span) : across;
  size = std::clamp(size, std::min(kMinThumb, track), track);
  int64_t room = static_cast<int64_t>(range_.max_pos()) - range_.min;
  start = arrow_size() + (room > 0 ? static_cast<int32_t>((track - size) * (static_cast<int64_t>(pos) - range_.min) / room) : 0);
}

Rect ScrollBar::thumb_rect() const {
  if (!range_.scrollable()) return {};
  int32_t track = length() - 2 * arrow_size();
  if (track < kMinThumb) return {};
  int32_t start = 0, size = 0;
  thumb_span(pressed_ == ScrollPart::Thumb ? track_pos_ : range_.pos, start, size);
  Rect c = ui::client_rect(handle());
  return vertical() ? Rect{c.left, start, c.right, start + size} : Rect{start, c.top, start + size, c.bottom};
}

int32_t ScrollBar::position_at(int32_t along) const {
  int32_t start = 0, size = 0;
  thumb_span(range_.min, start, size);
  int32_t track = length() - 2 * arrow_size() - size;
  if (track <= 0) return range_.min;
  int64_t room = static_cast<int64_t>(range_.max_pos()) - range_.min;
  int64_t offset = std::clamp(along - arrow_size(), 0, track);
  return static_cast<int32_t>(range_.min + (offset * room + track / 2) / track);
}

ScrollPart ScrollBar::hit_test(Point p) const {
  Rect c = ui::client_rect(handle());
  if (!c.contains(p)) return ScrollPart::None;
  int32_t along = vertical() ? p.y : p.x;
  int32_t arrow = arrow_size();
  if (along < arrow) return ScrollPart::LineUp;
  if (along >= length() - arrow) return ScrollPart::LineDown;
  Rect t = thumb_rect();
  if (t.is_empty()) return ScrollPart::None;  // nothing to scroll: the channel does nothing
  int32_t t0 = vertical() ? t.top : t.left, t1 = vertical() ? t.bottom : t.right;
  if (along < t0) return ScrollPart::PageUp;
  if (along >= t1) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

void ScrollBar::tell(uint16_t code, int32_t pos) {
  Handle p = parent();
  if (!p) return;
  ui::send_message(p, vertical() ? ui::msg::kVScroll : ui::msg::kHScroll,
                   ui::make_wparam(code, static_cast<uint32_t>(pos)), static_cast<LParam>(handle()));
}

void ScrollBar::act(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp:
      if (!(disabled_arrows_ & esb::kDisableLtUp)) tell(sb::kLineUp);
      break;
    case ScrollPart::LineDown:
      if (!(disabled_arrows_ & esb::kDisableRtDn)) tell(sb::kLineDown);
      break;
    case ScrollPart::PageUp:
    case ScrollPart::PageDown: {
      // The channel repeats only while the thumb has not passed the point held.
      tell(part == ScrollPart::PageUp ? sb::kPageUp : sb::kPageDown);
      break;
    }
    default:
      break;
  }
}

void ScrollBar::stop_repeat() {
  if (repeating_) ui::kill_timer(handle(), kRepeatTimer);
  repeating_ = false;
}

int32_t ScrollBar::dialog_code() const { return dlgc::kWantArrows; }

LResult ScrollBar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case sbm::kSetPos: {
      int32_t old = range_.set_pos(static_cast<int32_t>(static_cast<intptr_t>(wparam)));
      if (lparam) invalidate();
      return old;
    }
    case sbm::kGetPos:
      return range_.pos;
    case sbm::kSetRange:
    case sbm::kSetRangeRedraw: {
      ScrollInfo info;
      info.mask = sif::kRange;
      info.min = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      info.max = static_cast<int32_t>(lparam);
      range_.set(info);
      if (message == sbm::kSetRangeRedraw) invalidate();
      return 1;
    }
    case sbm::kGetRange:
      if (wparam) *reinterpret_cast<int32_t*>(wparam) = range_.min;
      if (lparam) *reinterpret_cast<int32_t*>(lparam) = range_.max;
      return 1;
    case sbm::kEnableArrows:
      disabled_arrows_ = static_cast<uint32_t>(wparam) & esb::kDisableBoth;
      invalidate();
      return 1;
    case sbm::kSetScrollInfo: {
      auto* info = reinterpret_cast<const ScrollInfo*>(lparam);
      if (!info) return range_.pos;
      int32_t pos = range_.set(*info);
      if (wparam) invalidate();
      return pos;
    }
    case sbm::kGetScrollInfo: {
      auto* info = reinterpret_cast<ScrollInfo*>(lparam);
      if (!info) return 0;
      range_.get(*info, pressed_ == ScrollPart::Thumb ? track_pos_ : range_.pos);
      return 1;
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: {
      if (!usable()) return 0;
      if (ui::window_style(handle()) & res::style::kTabStop) ui::set_focus(handle());
      Point p = ui::point_of(lparam);
      track_pos_ = range_.pos;
      pressed_ = hit_test(p);
      if (pressed_ == ScrollPart::None) return 0;
      ui::set_capture(handle());
      if (pressed_ == ScrollPart::Thumb) {
        Rect t = thumb_rect();
        grab_ = vertical() ? p.y - t.top : p.x - t.left;
      } else {
        act(pressed_);
        repeating_ = true;
        ui::set_timer(handle(), kRepeatTimer, kFirstDelayMs);
      }
      invalidate();
      return 0;
    }
    case ui::msg::kTimer:
      if (wparam != kRepeatTimer || !repeating_) return 0;
      ui::set_timer(handle(), kRepeatTimer, kRepeatMs);
      // A held channel stops once the thumb reaches the point held.
      if (pressed_ == ScrollPart::PageUp || pressed_ == ScrollPart::PageDown) {
        Point at = ui::screen_to_client(handle(), ui::message_pos());
        if (hit_test(at) != pressed_) return 0;
      }
      act(pressed_);
      return 0;
    case ui::msg::kMouseMove:
      if (pressed_ == ScrollPart::Thumb) {
        Point p = ui::point_of(lparam);
        int32_t pos = position_at((vertical() ? p.y : p.x) - grab_);
        if (pos != track_pos_) {
          track_pos_ = pos;
          invalidate();
          tell(sb::kThumbTrack, pos);
        }
      }
      return 0;
    case ui::msg::kLButtonUp: {
      if (pressed_ == ScrollPart::None) return 0;
      ScrollPart was = pressed_;
      stop_repeat();
      ui::release_capture();
      pressed_ = ScrollPart::None;
      if (was == ScrollPart::Thumb) tell(sb::kThumbPosition, track_pos_);
      tell(sb::kEndScroll);
      invalidate();
      return 0;
    }
    case ui::msg::kCaptureChanged:
      if (pressed_ != ScrollPart::None && ui::capture_window() != handle()) {
        stop_repeat();
        pressed_ = ScrollPart::None;
        invalidate();
      }
      return 0;
    case ui::msg::kKeyDown: {
      if (!usable()) return 0;
      uint16_t code = sb::kEndScroll;
      switch (wparam) {
        case ui::vk::kUp:
        case ui::vk::kLeft: code = sb::kLineUp; break;
        case ui::vk::kDown:
        case ui::vk::kRight: code = sb::kLineDown; break;
        case ui::vk::kPrior: code = sb::kPageUp; break;
        case ui::vk::kNext: code = sb::kPageDown; break;
        case ui::vk::kHome: code = sb::kTop; break;
        case ui::vk::kEnd: code = sb::kBottom; break;
        default: return 0;
      }
      tell(code);
      tell(sb::kEndScroll);
      return 0;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      invalidate();
      return 0;
    case ui::msg::kDestroy:
      stop_repeat();
      return Control::on_message(message, wparam, lparam);
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

namespace {

// A small filled triangle pointing along the bar, centred in the arrow button.
void draw_arrow(gfx::DeviceContext& dc, const Rect& r, bool vertical, bool toward_start, Color ink) {
  int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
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

void ScrollBar::paint(gfx::DeviceContext& dc) {
  namespace sc = gfx::sys_color;
  Rect c = ui::client_rect(handle());
  bool v = vertical();
  int32_t arrow = arrow_size();
  bool enabled = usable();
  // The channel.
  dc.fill_solid_rect(c, gfx::system_color(sc::ScrollBar));
  Rect t = thumb_rect();
  if (pressed_ == ScrollPart::PageUp || pressed_ == ScrollPart::PageDown) {
    // The held part of the channel shows dark.
    Rect held = c;
    if (pressed_ == ScrollPart::PageUp) {
      if (v) { held.top = arrow; held.bottom = t.top; } else { held.left = arrow; held.right = t.left; }
    } else {
      if (v) { held.top = t.bottom; held.bottom = c.bottom - arrow; } else { held.left = t.right; held.right = c.right - arrow; }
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
  Rect first = v ? Rect{c.left, c.top, c.right, c.top + arrow} : Rect{c.left, c.top, c.left + arrow, c.bottom};
  Rect last = v ? Rect{c.left, c.bottom - arrow, c.right, c.bottom} : Rect{c.right - arrow, c.top, c.right, c.bottom};
  button(first, pressed_ == ScrollPart::LineUp);
  button(last, pressed_ == ScrollPart::LineDown);
  Color on = gfx::system_color(sc::BtnText), off = gfx::system_color(sc::GrayText);
  draw_arrow(dc, first, v, true, enabled && !(disabled_arrows_ & esb::kDisableLtUp) ? on : off);
  draw_arrow(dc, last, v, false, enabled && !(disabled_arrows_ & esb::kDisableRtDn) ? on : off);
  if (enabled && !t.is_empty()) button(t, false);
  if (ui::focus_window() == handle() && !t.is_empty()) {
    Rect f = t;
    f.inflate_by(-3, -3);
    dc.draw_focus_rect(f);
  }
}

}  // namespace plat::ctl
