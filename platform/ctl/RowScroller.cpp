/*
 * Turns a count of rows, a page size and a first shown row into the state of a child scroll bar,
 * and turns the bar's messages and the wheel back into a new first row. The control owns the top
 * and passes it in; update stores the counts against which the other methods clamp, so it has to
 * run before they give useful answers. The bar window is made at the first overflow and from then
 * on only moved, shown or hidden.
 */
#include "platform/ctl/RowScroller.h"

#include <algorithm>

#include "platform/ctl/ScrollBar.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

// The strip along the owner's edge, cut short by one thickness while the paired bar is shown. The
// std::max calls keep the rectangle from turning inside out when the client area is thinner than a
// bar.
Rect RowScroller::bar_place() const {
  Rect c = ui::client_rect(owner_);
  int32_t corner = other_ && other_->bar_shown() ? ScrollBar::kThickness : 0;
  if (horizontal_)
    return {c.left, std::max(c.top, c.bottom - ScrollBar::kThickness),
            std::max(c.left, c.right - corner), c.bottom};
  return {std::max(c.left, c.right - ScrollBar::kThickness), c.top, c.right,
          std::max(c.top, c.bottom - corner)};
}

bool RowScroller::bar_shown() const {
  return bar_ && (ui::window_style(bar_) & ui::ws::kVisible) != 0;
}

Rect RowScroller::view_rect() const {
  Rect c = ui::client_rect(owner_);
  for (const RowScroller* s : {this, other_}) {
    if (!s || !s->bar_shown()) continue;
    if (s->horizontal_)
      c.bottom = std::max(c.top, c.bottom - ScrollBar::kThickness);
    else
      c.right = std::max(c.left, c.right - ScrollBar::kThickness);
  }
  return c;
}

Rect RowScroller::corner_rect() const {
  if (!other_ || !bar_shown() || !other_->bar_shown()) return {};
  const Rect c = ui::client_rect(owner_);
  const Rect view = view_rect();
  return {view.right, view.bottom, c.right, c.bottom};
}

int32_t RowScroller::update(int32_t total, int32_t per_page, int32_t top) {
  total_ = std::max(total, 0);
  per_page_ = std::max(per_page, 1);
  top = std::clamp(top, 0, max_top());
  bool overflow = total_ > per_page_;
  // Comes after the clamp, so the caller gets a usable top even when the owner has no window.
  if (!ui::is_window(owner_)) return top;
  if (overflow && !bar_) {
    ui::WindowSpec window_spec;
    window_spec.class_name = "ScrollBar";
    window_spec.style = ui::ws::kChild | (horizontal_ ? sbs::kHorz : sbs::kVert);
    window_spec.parent = owner_;
    window_spec.rect = bar_place();
    bar_ = ui::create_window(std::move(window_spec));
  }
  if (!bar_) return top;
  if (ui::window_rect_in_parent(bar_) != bar_place()) ui::move_window(bar_, bar_place());
  ScrollInfo info;
  info.mask = sif::kAll;
  info.min = 0;
  // The range counts rows, not tops: 100 rows with 20 a page give max 99 and page 20, whose last
  // position 99 - 20 + 1 = 80 equals max_top().
  info.max = std::max(total_ - 1, 0);
  info.page = static_cast<uint32_t>(per_page_);
  info.pos = top;
  ui::send_message(bar_, sbm::kSetScrollInfo, 1, reinterpret_cast<LParam>(&info));
  if (overflow != bar_shown()) ui::show_window(bar_, overflow ? ui::sw::kShowNA : ui::sw::kHide);
  return top;
}

int32_t RowScroller::scrolled(ui::WParam wparam, int32_t top) const {
  ScrollRange range;
  range.min = 0;
  range.max = std::max(total_ - 1, 0);
  range.page = static_cast<uint32_t>(per_page_);
  range.pos = std::clamp(top, 0, max_top());
  // The bar's own track position is not cut to 16 bits as the message's is.
  int32_t track = ui::high_word(wparam);
  if (bar_) {
    ScrollInfo info;
    info.mask = sif::kTrackPos;
    if (ui::send_message(bar_, sbm::kGetScrollInfo, 0, reinterpret_cast<LParam>(&info)))
      track = info.track_pos;
  }
  return range.target(ui::low_word(wparam), line_, track);
}

int32_t RowScroller::wheeled(ui::WParam wparam, int32_t top) {
  // The turn is a signed 16-bit value, hence the cast. Small turns add up until they make a whole
  // notch, and the division keeps the sign of the remainder, so turning back first cancels what
  // was left over.
  wheel_rest_ += static_cast<int16_t>(ui::high_word(wparam));
  int32_t notches = wheel_rest_ / ui::kWheelDelta;
  wheel_rest_ -= notches * ui::kWheelDelta;
  // Turning away from the person (a positive turn) shows earlier rows.
  return std::clamp(top - notches * ui::kWheelLines, 0, max_top());
}

bool RowScroller::follow(uint32_t message, ui::WParam wparam, ui::LParam lparam, int32_t& top) {
  const uint32_t own_scroll = horizontal_ ? ui::msg::kHScroll : ui::msg::kVScroll;
  if (message == own_scroll && static_cast<Handle>(lparam) == bar_) {
    top = scrolled(wparam, top);
    return true;
  }
  if (message == ui::msg::kMouseWheel && !horizontal_) {
    top = wheeled(wparam, top);
    return true;
  }
  return false;
}

int32_t RowScroller::revealing(int32_t row, int32_t top) const {
  if (row < 0) return top;
  if (row < top) return row;
  // With 10 rows a page and top 0, row 12 gives top 3, which makes it the last row shown (3..12).
  if (row >= top + per_page_) return std::clamp(row - per_page_ + 1, 0, max_top());
  return top;
}

}  // namespace plat::ctl
