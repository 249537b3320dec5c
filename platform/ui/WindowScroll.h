#pragma once
// The scroll bars of windows made with the ws::kVScroll and ws::kHScroll styles: each keeps a
// range, a page and a position (ScrollRange) and is drawn in the window's frame beside the
// client area. A click on an arrow or on the channel tells the window kVScroll (kHScroll) with
// the scroll code and then kEndScroll, as the system's windows do; the window moves its content
// and sets the new position itself. The thumb is not dragged in the frame (a window that wants
// dragging uses a scroll bar control).
//
// A bar whose range has nothing left to scroll is taken away (its style bit cleared, the client
// area grows) unless the info asks for sif::kDisableNoScroll, and comes back when there is
// something to scroll again. sb::kCtl passes the call on to a scroll bar control.
//
// Belongs to the window's thread.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/ScrollRange.h"

namespace plat::ui {

// Returns the position after the change; 0 for no such window or bar.
int32_t set_scroll_info(Handle window, int32_t bar, const ScrollInfo& info, bool redraw = true);
// Fills the fields the info's mask names; false for no such window or bar.
bool get_scroll_info(Handle window, int32_t bar, ScrollInfo& info);
// Returns the previous position.
int32_t set_scroll_pos(Handle window, int32_t bar, int32_t pos, bool redraw = true);
int32_t scroll_pos(Handle window, int32_t bar);
bool set_scroll_range(Handle window, int32_t bar, int32_t min, int32_t max, bool redraw = true);
bool scroll_range(Handle window, int32_t bar, int32_t& min, int32_t& max);
// Shows or takes away a window's bar (sb::kBoth for both).
bool show_scroll_bar(Handle window, int32_t bar, bool show);
// Disables arrows (esb::); esb::kEnableBoth enables them again.
bool enable_scroll_bar(Handle window, int32_t bar, uint32_t arrows);
// The bar's rectangle in window coordinates (the window rectangle's top-left at 0, 0); empty
// when the window does not show it.
Rect scroll_bar_rect(Handle window, int32_t bar);

namespace detail {
struct WindowData;
// The default window procedure's part: kNcHitTest over a bar, kNcLButtonDown on one.
bool scroll_bar_hit(const WindowData& w, Point window_point, int32_t& hit);
void scroll_bar_click(Handle window, int32_t hit, Point screen_point);
// A thumb drag under way: the mouse moved, was let go, or the capture went elsewhere. True
// when the message belonged to the drag.
bool scroll_bar_drag(Handle window, uint32_t message, LParam lparam);
// A shown bar's layout in window coordinates, and how it looks, for the window's picture.
ScrollBarLayout scroll_bar_layout(const WindowData& w, int32_t bar);
ScrollBarLayout::Look scroll_bar_look(const WindowData& w, int32_t bar);
}  // namespace detail

}  // namespace plat::ui
