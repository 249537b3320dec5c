/*
 * Keeps a position inside a range and draws it as a filled share of the bar. The messages that
 * set, shift or step the position end in move_to, which clamps it, repaints at once when it
 * changed and returns the old value as the sender's answer. Setting a range goes through move_to
 * as well, so the position stays inside the new ends.
 */
#include "platform/ctl/ProgressBar.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

int32_t ProgressBar::move_to(int64_t pos) {
  int32_t old = pos_;
  pos_ = static_cast<int32_t>(std::clamp<int64_t>(pos, min_, max_));
  // The bar shows its new position at once, as a long operation that moves it wants.
  if (pos_ != old) {
    invalidate();
    ui::update_window(handle());
  }
  return old;
}

LResult ProgressBar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case pbm::kSetRange:
    case pbm::kSetRange32: {
      int32_t lo = message == pbm::kSetRange ? ui::low_word(static_cast<uintptr_t>(lparam))
                                             : static_cast<int32_t>(wparam);
      int32_t hi = message == pbm::kSetRange ? ui::high_word(static_cast<uintptr_t>(lparam))
                                             : static_cast<int32_t>(lparam);
      LResult old = static_cast<LResult>(
          ui::make_wparam(static_cast<uint32_t>(min_), static_cast<uint32_t>(max_)));
      min_ = lo;
      // An upper end below the lower one collapses the range to a single value; std::clamp in
      // move_to needs min_ <= max_.
      max_ = std::max(lo, hi);
      move_to(pos_);
      // Still needed after move_to, since the filled share changes with the range even when the
      // position does not.
      invalidate();
      return old;
    }
    case pbm::kSetPos:
      return move_to(static_cast<int32_t>(wparam));
    case pbm::kDeltaPos:
      // The sum is made in 64 bits so that a large step cannot overflow before move_to clamps it.
      return move_to(static_cast<int64_t>(pos_) + static_cast<int32_t>(wparam));
    case pbm::kSetStep: {
      int32_t old = step_;
      step_ = static_cast<int32_t>(wparam);
      return old;
    }
    case pbm::kStepIt: {
      // Stepping past the end starts again from the beginning, as the system's bar does.
      int64_t next = static_cast<int64_t>(pos_) + step_;
      // In a range of 0..100, position 95 with step 10 gives 105 and lands on 5; position 3 with
      // step -10 gives -7 and lands on 93.
      if (next > max_) next = min_ + (next - max_);
      if (next < min_) next = max_ - (min_ - next);
      return move_to(next);
    }
    case pbm::kGetRange:
      return wparam ? min_ : max_;
    case pbm::kGetPos:
      return pos_;
    case pbm::kSetBarColor: {
      Color old = bar_;
      bar_ = static_cast<Color>(lparam);
      invalidate();
      return static_cast<LResult>(old);
    }
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void ProgressBar::paint(gfx::DeviceContext& dc) {
  Rect r = ui::client_rect(handle());
  dc.fill_solid_rect(r, gfx::system_color(gfx::sys_color::BtnFace));
  dc.draw_edge(r, gfx::edge::SunkenOuter, gfx::edge_side::Rect | gfx::edge_side::Adjust);
  int64_t span = static_cast<int64_t>(max_) - min_;
  if (span <= 0) return;
  int32_t filled = static_cast<int32_t>(static_cast<int64_t>(r.width()) * (pos_ - min_) / span);
  dc.fill_solid_rect(Rect{r.left, r.top, r.left + filled, r.bottom},
                     bar_ == kColorNone ? gfx::system_color(gfx::sys_color::Highlight) : bar_);
}

}  // namespace plat::ctl
