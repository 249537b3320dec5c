/*
 * Turns mouse, keyboard and timer input into scroll codes for the parent, and takes the resulting
 * range and position back through the sbm messages. A press stores the part hit in pressed_, which
 * steers the later moves, timer ticks and the release. Arrows and channel act at once and then
 * repeat by timer, while a thumb drag keeps its own track_pos_ apart from range_.pos. Painting,
 * hit-testing and dragging all go through layout(), so they agree on where the thumb is.
 */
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

}  // namespace

ScrollBar::~ScrollBar() = default;

bool ScrollBar::vertical() const { return (style() & sbs::kVert) != 0; }

bool ScrollBar::usable() const { return ui::is_window_enabled(handle()) && range_.scrollable(); }

ui::ScrollBarLayout ScrollBar::layout() const {
  ui::ScrollBarLayout l;
  l.rect = ui::client_rect(handle());
  l.vertical = vertical();
  l.range = range_;
  // During a drag the thumb follows the pointer, even if the parent has not set the position yet.
  l.thumb_pos = pressed_ == ScrollPart::Thumb ? track_pos_ : range_.pos;
  return l;
}

Rect ScrollBar::thumb_rect() const { return layout().thumb_rect(); }

ScrollPart ScrollBar::hit_test(Point p) const { return layout().hit_test(p); }

// The position shares its parameter with the code and has only 16 bits there; a parent with longer
// ranges reads track_pos through kGetScrollInfo while the thumb moves, as RowScroller does.
void ScrollBar::tell(uint16_t code, int32_t pos) {
  Handle p = parent();
  if (!p) return;
  ui::send_message(p, vertical() ? ui::msg::kVScroll : ui::msg::kHScroll,
                   ui::make_wparam(code, static_cast<uint32_t>(pos)),
                   static_cast<LParam>(handle()));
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

// Release, lost capture and destruction all call this; repeating_ makes a second call do nothing.
void ScrollBar::stop_repeat() {
  if (repeating_) ui::kill_timer(handle(), kRepeatTimer);
  repeating_ = false;
}

int32_t ScrollBar::dialog_code() const { return dlgc::kWantArrows; }

LResult ScrollBar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    // The messages that set the range or position do not call tell(), so a parent may send them
    // while it handles a scroll message without starting a loop.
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
      const ScrollRange before = range_;
      int32_t pos = range_.set(*info);
      // A bar whose range, page and position stay as they were looks the same: it is not drawn
      // again (a tree settles its bars each time a level opens).
      const bool changed = before.min != range_.min || before.max != range_.max ||
                           before.page != range_.page || before.pos != range_.pos;
      if (wparam && changed) invalidate();
      return pos;
    }
    case sbm::kGetScrollInfo: {
      auto* info = reinterpret_cast<ScrollInfo*>(lparam);
      if (!info) return 0;
      // Outside a thumb drag the track position reported is simply the current position.
      range_.get(*info, pressed_ == ScrollPart::Thumb ? track_pos_ : range_.pos);
      return 1;
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: {
      if (!usable()) return 0;
      if (ui::window_style(handle()) & res::style::kTabStop) ui::set_focus(handle());
      Point p = ui::point_of(lparam);
      // Set before pressed_: once that is Thumb, layout() places the thumb at track_pos_, and a
      // value left from an earlier drag would put thumb_rect() below in the wrong place.
      track_pos_ = range_.pos;
      pressed_ = hit_test(p);
      if (pressed_ == ScrollPart::None) return 0;
      // With the capture, moves and the release still arrive when the pointer leaves the bar.
      ui::set_capture(handle());
      if (pressed_ == ScrollPart::Thumb) {
        Rect t = thumb_rect();
        // Keeps the thumb from jumping to the pointer. If it starts at 40 and is pressed at 46,
        // grab_ is 6, and a pointer at 60 later asks for the position of a thumb starting at 54.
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
      // The flag also drops a tick that arrives after the repeat has stopped.
      if (wparam != kRepeatTimer || !repeating_) return 0;
      // Setting the same timer again replaces the first 400 ms delay with the 50 ms interval.
      ui::set_timer(handle(), kRepeatTimer, kRepeatMs);
      // A held channel stops once the thumb reaches the point held.
      if (pressed_ == ScrollPart::PageUp || pressed_ == ScrollPart::PageDown) {
        Point at = ui::screen_to_client(handle(), ui::message_pos());
        // Only this tick is skipped; the timer runs on, so paging resumes if the pointer moves
        // farther along the channel.
        if (hit_test(at) != pressed_) return 0;
      }
      act(pressed_);
      return 0;
    case ui::msg::kMouseMove:
      if (pressed_ == ScrollPart::Thumb) {
        Point p = ui::point_of(lparam);
        int32_t pos = layout().position_at((vertical() ? p.y : p.x) - grab_);
        // Moves that give the same position are dropped, so the parent hears only of real changes.
        if (pos != track_pos_) {
          track_pos_ = pos;
          invalidate();
          tell(sb::kThumbTrack, pos);
        }
      }
      return 0;
    case ui::msg::kLButtonUp: {
      if (pressed_ == ScrollPart::None) return 0;
      // Saved first, because releasing the capture can bring kCaptureChanged, whose branch clears
      // pressed_.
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
      // Once another window has the capture, the release will not come here, so the press ends now
      // and the thumb is drawn at range_.pos again.
      if (pressed_ != ScrollPart::None && ui::capture_window() != handle()) {
        stop_repeat();
        pressed_ = ScrollPart::None;
        invalidate();
      }
      return 0;
    // A key press is a complete action: one code followed by kEndScroll. Both pairs of arrow keys
    // work whichever way the bar lies, and other keys leave before anything is told.
    case ui::msg::kKeyDown: {
      if (!usable()) return 0;
      uint16_t code = sb::kEndScroll;
      switch (wparam) {
        case ui::vk::kUp:
        case ui::vk::kLeft:
          code = sb::kLineUp;
          break;
        case ui::vk::kDown:
        case ui::vk::kRight:
          code = sb::kLineDown;
          break;
        case ui::vk::kPrior:
          code = sb::kPageUp;
          break;
        case ui::vk::kNext:
          code = sb::kPageDown;
          break;
        case ui::vk::kHome:
          code = sb::kTop;
          break;
        case ui::vk::kEnd:
          code = sb::kBottom;
          break;
        default:
          return 0;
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

void ScrollBar::paint(gfx::DeviceContext& dc) {
  ui::ScrollBarLayout::Look look;
  look.enabled = usable();
  look.disabled_arrows = disabled_arrows_;
  look.pressed = pressed_;
  look.focused = ui::focus_window() == handle();
  layout().paint(dc, look);
}

}  // namespace plat::ctl
