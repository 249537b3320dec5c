/*
 * Lays out, paints and selects the tabs. No layout is stored: tab_rect adds up the widths from the
 * captions at each call, and painting, hit testing and kGetItemRect all go through it, so they
 * agree on where a tab is. Mouse presses and arrow keys meet in select_by_user, which deals with
 * the parent, while the messages write current_ themselves. current_ is an index into tabs_ and is
 * -1 exactly while there are no tabs.
 */
#include "platform/ctl/TabControl.h"

#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {
constexpr int32_t kTabHeight = 20;
constexpr int32_t kTabPadding = 12;
constexpr int32_t kCharWidth = 6;  // the dialog font's average character, for tab widths
}  // namespace

// Asks the dialog to leave the arrow keys to the control; otherwise they would move the focus and
// not reach kKeyDown.
int32_t TabControl::dialog_code() const { return dlgc::kWantArrows; }

namespace {

// The characters a tab's caption shows: an ampersand marks the next letter, "&&" shows one.
size_t shown_length(const std::string& caption) {
  size_t n = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skips the marker and counts the character after it: "&File" gives 4, "A&&B" gives 3. An
    // ampersand at the very end has nothing to mark and counts as one.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    ++n;
  }
  return n;
}

}  // namespace

// Tabs adjoin, starting at x = 2. With "General" (7 * 6 + 12 = 54) and "View" (4 * 6 + 12 = 36)
// the rectangles are {2, 2, 56, 20} and {56, 2, 92, 20}. An index out of range gives an empty
// rectangle.
Rect TabControl::tab_rect(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  auto width_of = [&](int32_t i) {
    return static_cast<int32_t>(shown_length(tabs_[static_cast<size_t>(i)].text)) * kCharWidth +
           kTabPadding;
  };
  int32_t x = 2;
  for (int32_t i = 0; i < index; ++i) x += width_of(i);
  int32_t w = width_of(index);
  return {x, 2, x + w, kTabHeight};
}

// Uses the same margins as kAdjustRect with wparam 0; change the two together.
Rect TabControl::display_rect() const {
  Rect c = ui::client_rect(handle());
  return {c.left + 4, c.top + kTabHeight + 4, c.right - 4, c.bottom - 4};
}

int32_t TabControl::tab_from_point(Point p) const {
  for (int32_t i = 0; i < count(); ++i) {
    if (tab_rect(i).contains(p)) return i;
  }
  return -1;
}

bool TabControl::select_by_user(int32_t index) {
  // The range check lets callers pass current_ - 1 or current_ + 1 unchecked, and choosing the
  // current tab again sends no notification.
  if (index < 0 || index >= count() || index == current_) return false;
  NotifyHeader changing{kNullHandle, 0, tcn::kSelChanging};
  if (notify_parent(changing) != 0) return false;  // the parent keeps the current tab
  current_ = index;
  invalidate();
  NotifyHeader changed{kNullHandle, 0, tcn::kSelChange};
  notify_parent(changed);
  return true;
}

LResult TabControl::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case tcm::kGetItemCount:
      return count();
    case tcm::kInsertItem: {
      auto at = static_cast<int32_t>(wparam);
      const auto* item = reinterpret_cast<const TabItem*>(lparam);
      if (!item || at < 0) return -1;
      at = std::min(at, count());
      tabs_.insert(tabs_.begin() + at, *item);
      // The first tab inserted becomes the current one. A tab inserted at or before the current
      // one pushes it up, so the same tab stays selected: current 1, insert at 0, current 2.
      if (current_ < 0)
        current_ = 0;
      else if (current_ >= at && count() > 1)
        ++current_;
      invalidate();
      return at;
    }
    case tcm::kDeleteItem: {
      auto at = static_cast<int32_t>(wparam);
      if (at < 0 || at >= count()) return 0;
      tabs_.erase(tabs_.begin() + at);
      // Keeps the index in range when the current tab was the last; removing the sole tab gives 0
      // - 1 = -1, no selection.
      if (current_ >= count()) current_ = count() - 1;
      invalidate();
      return 1;
    }
    case tcm::kDeleteAllItems:
      tabs_.clear();
      current_ = -1;
      invalidate();
      return 1;
    case tcm::kGetItemRect: {
      auto at = static_cast<int32_t>(wparam);
      if (at < 0 || at >= count() || !lparam) return 0;
      *reinterpret_cast<Rect*>(lparam) = tab_rect(at);
      return 1;
    }
    case tcm::kGetCurSel:
      return current_;
    case tcm::kSetCurSel: {
      auto at = static_cast<int32_t>(wparam);
      if (at < 0 || at >= count()) return -1;
      int32_t old = current_;
      current_ = at;
      invalidate();
      return old;
    }
    case tcm::kAdjustRect: {
      // wparam 0: a window rectangle in, the display area out.
      auto* r = reinterpret_cast<Rect*>(lparam);
      if (!r) return 0;
      // The two branches undo each other: wparam 0 turns {0, 0, 200, 100} into {4, 24, 196, 96},
      // non-zero turns that back.
      if (wparam)
        *r = Rect{r->left - 4, r->top - kTabHeight - 4, r->right + 4, r->bottom + 4};
      else
        *r = Rect{r->left + 4, r->top + kTabHeight + 4, r->right - 4, r->bottom - 4};
      return 0;
    }
    case ui::msg::kNcHitTest: {
      // Only the tabs take the mouse: the body holds the controls of the pages, and a press
      // between or beside them belongs to the window below (its bands and edges).
      const Point client = ui::screen_to_client(handle(), ui::point_of(lparam));
      if (tab_from_point(client) < 0) return ui::kHtTransparent;
      return Control::on_message(message, wparam, lparam);
    }
    case ui::msg::kLButtonDown: {
      int32_t at = tab_from_point(ui::point_of(lparam));
      if (at >= 0) select_by_user(at);
      return 0;
    }
    // The selection stops at both ends and does not wrap, since select_by_user refuses -1 and
    // count().
    case ui::msg::kKeyDown:
      if (wparam == ui::vk::kRight)
        select_by_user(current_ + 1);
      else if (wparam == ui::vk::kLeft)
        select_by_user(current_ - 1);
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void TabControl::paint(gfx::DeviceContext& dc) {
  Rect c = ui::client_rect(handle());
  dc.fill_solid_rect(c, gfx::system_color(gfx::sys_color::BtnFace));
  // The body is drawn before the tabs so that the current tab can cover part of its top edge.
  Rect body{c.left, c.top + kTabHeight, c.right, c.bottom};
  dc.draw_edge(body, gfx::edge::Raised, gfx::edge_side::Rect);
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(text_color());
  for (int32_t i = 0; i < count(); ++i) {
    Rect t = tab_rect(i);
    // The current tab grows by 2 to the left, top and right, and its bottom goes from 20 to 21,
    // one row into the body, so that it looks joined to it.
    if (i == current_) t = Rect{t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
    Rect edge = t;
    dc.fill_solid_rect(t, gfx::system_color(gfx::sys_color::BtnFace));
    dc.draw_edge(edge, gfx::edge::Raised,
                 gfx::edge_side::Left | gfx::edge_side::Top | gfx::edge_side::Right);
    dc.draw_text(tabs_[static_cast<size_t>(i)].text, t,
                 gfx::draw_text_flag::Center | gfx::draw_text_flag::VCenter |
                     gfx::draw_text_flag::SingleLine);
  }
}

}  // namespace plat::ctl
