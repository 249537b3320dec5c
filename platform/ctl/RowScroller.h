#pragma once
// The vertical scroll bar of a list box, list view or tree view: a child ScrollBar along the
// right edge of the control, shown while the rows do not all fit and hidden when they do. The
// control keeps its first shown row (its top index); the scroller keeps it within range, turns
// the bar's scroll codes and the mouse wheel into a new top, and finds the top that brings a row
// into view.
//
// A horizontal scroller does the same along the bottom edge in pixels (a list view's columns
// wider than the view). Paired, the two bars leave each other their corner.
//
// Belongs to its control's thread.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::ctl {

class RowScroller {
 public:
  explicit RowScroller(Handle owner, bool horizontal = false, int32_t line = 1)
      : owner_(owner), horizontal_(horizontal), line_(line) {}
  // The other bar of the same control, whose room this one leaves.
  void pair_with(const RowScroller* other) { other_ = other; }
  RowScroller(const RowScroller&) = delete;
  RowScroller& operator=(const RowScroller&) = delete;

  // Rows in all and rows that fit; shows or hides the bar and returns the top kept in range.
  int32_t update(int32_t total, int32_t per_page, int32_t top);
  // The client area that the rows may use (without the bars).
  Rect view_rect() const;
  // The corner of the client area between the two bars of a pair, both shown; empty otherwise.
  // No bar covers it: the control paints it, so that a row reaching under the bars does not
  // show there.
  Rect corner_rect() const;
  bool bar_shown() const;
  Handle bar() const { return bar_; }

  // The top after a kVScroll (kHScroll) from the bar (its first parameter), a line being one row
  // (the scroller's line of pixels).
  int32_t scrolled(ui::WParam wparam, int32_t top) const;
  // The top after a kMouseWheel (its first parameter): three rows a notch.
  int32_t wheeled(ui::WParam wparam, int32_t top);
  // Follows a message of the control: a scroll message from this scroller's bar (kVScroll, or
  // kHScroll for a horizontal one) or, for a vertical scroller, a wheel turn moves `top`.
  // False, leaving `top` alone, for any other message.
  bool follow(uint32_t message, ui::WParam wparam, ui::LParam lparam, int32_t& top);
  // The top that shows the row whole, moving as little as possible.
  int32_t revealing(int32_t row, int32_t top) const;
  int32_t max_top() const { return total_ > per_page_ ? total_ - per_page_ : 0; }
  int32_t per_page() const { return per_page_; }

 private:
  Rect bar_place() const;

  Handle owner_;
  bool horizontal_ = false;
  int32_t line_ = 1;
  const RowScroller* other_ = nullptr;
  Handle bar_ = kNullHandle;
  int32_t total_ = 0;
  int32_t per_page_ = 1;
  int32_t wheel_rest_ = 0;  // a wheel's turn that has not made a whole notch yet
};

}  // namespace plat::ctl
