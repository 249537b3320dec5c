/*
 * Keeps a position within a range and maps it both ways: thumb_rect() turns pos_ into pixels along
 * the channel, and position_at() turns a pixel back into a position. Keys, clicks and drags go
 * through move(), which stores the position and then reports it with tell(); the set messages
 * write pos_ themselves and report nothing. channel_rect() is the common base of the thumb, the
 * ticks and the mouse arithmetic, so a change there shifts them together. dragging_ spans the
 * messages between the press on the thumb and its release or the loss of capture.
 */
#include "platform/ctl/Trackbar.h"

#include <algorithm>

#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {
// Odd, so that the thumb has a middle pixel on the position: 11 / 2 = 5 pixels on each side of it.
constexpr int32_t kThumbLength = 11;
constexpr int32_t kMargin = 8;  // from the ends of the control to the channel's ends
}  // namespace

bool Trackbar::vertical() const { return (style() & tbs::kVert) != 0; }

int32_t Trackbar::dialog_code() const { return dlgc::kWantArrows; }

// The channel is four pixels thick and centred across the control: a 200 by 30 client area gives
// {8, 13, 192, 17}.
Rect Trackbar::channel_rect() const {
  Rect c = ui::client_rect(handle());
  if (vertical()) {
    int32_t x = c.left + c.width() / 2;
    return {x - 2, c.top + kMargin, x + 2, c.bottom - kMargin};
  }
  int32_t y = c.top + c.height() / 2;
  return {c.left + kMargin, y - 2, c.right - kMargin, y + 2};
}

Rect Trackbar::thumb_rect() const {
  Rect ch = channel_rect();
  // At least 1, so that an empty range (min_ == max_) puts the thumb at the channel's start
  // instead of dividing by zero.
  int64_t span = std::max<int64_t>(static_cast<int64_t>(max_) - min_, 1);
  if (vertical()) {
    int32_t y =
        ch.top + static_cast<int32_t>(static_cast<int64_t>(ch.height()) * (pos_ - min_) / span);
    return {ch.left - 8, y - kThumbLength / 2, ch.right + 8, y + kThumbLength / 2 + 1};
  }
  // With a channel from 8 to 192, range 0..100 and position 25: 184 * 25 / 100 = 46, so x is 54
  // and the thumb covers 49 up to, but not including, 60.
  int32_t x =
      ch.left + static_cast<int32_t>(static_cast<int64_t>(ch.width()) * (pos_ - min_) / span);
  return {x - kThumbLength / 2, ch.top - 8, x + kThumbLength / 2 + 1, ch.bottom + 8};
}

int32_t Trackbar::position_at(Point p) const {
  Rect ch = channel_rect();
  int32_t along = vertical() ? p.y - ch.top : p.x - ch.left;
  int32_t length = std::max(vertical() ? ch.height() : ch.width(), 1);
  // Half the length is added to round to the nearest position: 47 pixels along a channel of 184
  // with range 0..100 gives (4700 + 92) / 184 = 26, where plain division gives 25. A point beyond
  // either end is clamped below.
  int64_t pos =
      min_ +
      (static_cast<int64_t>(along) * (static_cast<int64_t>(max_) - min_) + length / 2) / length;
  return static_cast<int32_t>(std::clamp<int64_t>(pos, min_, max_));
}

void Trackbar::tell(uint16_t code) {
  // The position travels only with the two thumb codes; for the others the parent has to ask with
  // kGetPos.
  uint32_t pos =
      code == tb::kThumbPosition || code == tb::kThumbTrack ? static_cast<uint32_t>(pos_) : 0;
  ui::send_message(parent(), vertical() ? ui::msg::kVScroll : ui::msg::kHScroll,
                   ui::make_wparam(code, pos), static_cast<LParam>(handle()));
}

void Trackbar::move(int32_t pos, uint16_t code) {
  pos = std::clamp(pos, min_, max_);
  if (pos != pos_) {
    pos_ = pos;
    invalidate();
  }
  // Told even when the position did not change, as at the end of the range. pos_ is already
  // stored, so a parent that asks for it while handling the message reads the new value.
  tell(code);
}

LResult Trackbar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case tbm::kGetPos:
      return pos_;
    case tbm::kGetRangeMin:
      return min_;
    case tbm::kGetRangeMax:
      return max_;
    case tbm::kSetPos:
      pos_ = std::clamp(static_cast<int32_t>(lparam), min_, max_);
      invalidate();
      return 0;
    case tbm::kSetRange:
      // The words are signed: a low word of 0xFFF6 is a minimum of -10.
      min_ = static_cast<int16_t>(ui::low_word(static_cast<uintptr_t>(lparam)));
      // A maximum below the minimum is raised to it. std::clamp needs min_ <= max_ wherever it is
      // used here.
      max_ = std::max<int32_t>(min_,
                               static_cast<int16_t>(ui::high_word(static_cast<uintptr_t>(lparam))));
      pos_ = std::clamp(pos_, min_, max_);
      invalidate();
      return 0;
    case tbm::kSetRangeMin:
      // The new minimum stops at the present maximum: on 0..100 a minimum of 200 becomes 100. To
      // move a range upward, set the maximum first.
      min_ = std::min(static_cast<int32_t>(lparam), max_);
      pos_ = std::clamp(pos_, min_, max_);
      invalidate();
      return 0;
    case tbm::kSetRangeMax:
      max_ = std::max(static_cast<int32_t>(lparam), min_);
      pos_ = std::clamp(pos_, min_, max_);
      invalidate();
      return 0;
    case tbm::kSetTicFreq:
      // paint() divides by the step and advances by it, so it must not be zero or negative.
      tic_ = std::max<int32_t>(static_cast<int32_t>(wparam), 1);
      invalidate();
      return 0;
    case tbm::kSetPageSize: {
      int32_t old = page_;
      page_ = static_cast<int32_t>(lparam);
      return old;
    }
    case tbm::kGetPageSize:
      return page_;
    case tbm::kSetLineSize: {
      int32_t old = line_;
      line_ = static_cast<int32_t>(lparam);
      return old;
    }
    case tbm::kGetLineSize:
      return line_;
    case ui::msg::kKeyDown: {
      switch (wparam) {
        case ui::vk::kLeft:
        case ui::vk::kUp:
          move(pos_ - line_, tb::kLineUp);
          break;
        case ui::vk::kRight:
        case ui::vk::kDown:
          move(pos_ + line_, tb::kLineDown);
          break;
        case ui::vk::kPrior:
          move(pos_ - page_, tb::kPageUp);
          break;
        case ui::vk::kNext:
          move(pos_ + page_, tb::kPageDown);
          break;
        case ui::vk::kHome:
          move(min_, tb::kTop);
          break;
        case ui::vk::kEnd:
          move(max_, tb::kBottom);
          break;
        default:
          return 0;
      }
      tell(tb::kEndTrack);
      return 0;
    }
    case ui::msg::kLButtonDown: {
      ui::set_focus(handle());
      Point p = ui::point_of(lparam);
      if (thumb_rect().contains(p)) {
        dragging_ = true;
        ui::set_capture(handle());
        return 0;
      }
      // A page toward the click.
      int32_t target = position_at(p);
      // The move stops at the click when that is nearer than a page: from 10 with a page of 20, a
      // click at 17 moves to 17, not 30.
      if (target < pos_)
        move(std::max(pos_ - page_, target), tb::kPageUp);
      else if (target > pos_)
        move(std::min(pos_ + page_, target), tb::kPageDown);
      tell(tb::kEndTrack);
      return 0;
    }
    case ui::msg::kMouseMove:
      if (dragging_) move(position_at(ui::point_of(lparam)), tb::kThumbTrack);
      return 0;
    case ui::msg::kLButtonUp:
      if (dragging_) {
        dragging_ = false;
        ui::release_capture();
        move(position_at(ui::point_of(lparam)), tb::kThumbPosition);
        tell(tb::kEndTrack);
      }
      return 0;
    case ui::msg::kCaptureChanged:
      // Losing the capture ends the drag where it stands; the parent gets neither kThumbPosition
      // nor kEndTrack for it.
      dragging_ = false;
      return 0;
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      invalidate();
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void Trackbar::paint(gfx::DeviceContext& dc) {
  Rect c = ui::client_rect(handle());
  dc.fill_solid_rect(c, gfx::system_color(gfx::sys_color::BtnFace));
  Rect ch = channel_rect();
  dc.draw_edge(ch, gfx::edge::Sunken, gfx::edge_side::Rect);
  // Tick marks below (or right of) the channel.
  Color ink = gfx::system_color(gfx::sys_color::BtnText);
  int64_t span = std::max<int64_t>(static_cast<int64_t>(max_) - min_, 1);
  // Ticks are left out when there would be more than 200 steps: 0..1000 shows none with a step of
  // 1 and shows them with a step of 5. The 64-bit counter can pass max_ without overflow.
  if (span / tic_ <= 200) {
    for (int64_t v = min_; v <= max_; v += tic_) {
      if (vertical()) {
        int32_t y =
            ch.top + static_cast<int32_t>(static_cast<int64_t>(ch.height()) * (v - min_) / span);
        dc.fill_solid_rect(Rect{ch.right + 10, y, ch.right + 13, y + 1}, ink);
      } else {
        int32_t x =
            ch.left + static_cast<int32_t>(static_cast<int64_t>(ch.width()) * (v - min_) / span);
        dc.fill_solid_rect(Rect{x, ch.bottom + 10, x + 1, ch.bottom + 13}, ink);
      }
    }
  }
  Rect t = thumb_rect();
  dc.fill_solid_rect(t, gfx::system_color(gfx::sys_color::BtnFace));
  dc.draw_edge(t, gfx::edge::Raised, gfx::edge_side::Rect);
  if (ui::focus_window() == handle()) dc.draw_focus_rect(c);
}

}  // namespace plat::ctl
