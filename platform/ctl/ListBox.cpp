/*
 * Keeps a list of strings or owner-drawn items, scrolled by whole items from top_, the first one
 * shown. Drawing, hit tests and item rectangles all walk down from top_ adding item heights, so
 * they must agree on item_height. Clicks, keys and selection messages for a single item meet in
 * select, which marks it, makes it current, scrolls it into view and, for the user's own changes,
 * tells the parent. The style is read afresh for each message, and decides between single and
 * multiple selection and who draws.
 */
#include "platform/ctl/ListBox.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

namespace {
constexpr int32_t kTextItemHeight = 16;  // the dialog font's line
}

ListBox::ListBox(Handle window) : Control(window), scroller_(window) {}

// Takes the top item's height for the whole page: a client 100 high with items of 16 holds 6. The
// inner limit avoids a division by zero, the outer keeps a page of at least one item in a very low
// window.
int32_t ListBox::per_page() const {
  Rect c = ui::client_rect(handle());
  return std::max(c.height() / std::max(item_height(top_), 1), 1);
}

// Brings top_ back into range after the item count or the window's size has changed.
void ListBox::sync_layout() { top_ = scroller_.update(items_.count(), per_page(), top_); }

void ListBox::reveal(int32_t index) {
  // Lets select pass -1 when nothing is current.
  if (!items_.valid(index)) return;
  // The count or page may have changed since the last layout, so the scroller is brought up to
  // date before it is asked.
  sync_layout();
  int32_t top = scroller_.revealing(index, top_);
  if (top != top_) {
    top_ = top;
    invalidate();
  }
}

ListOwnerDraw ListBox::owner_draw() const {
  uint32_t s = style();
  ListOwnerDraw od;
  od.control_type = odt::kListBox;
  od.control = handle();
  od.owner_draw = (s & (lbs::kOwnerDrawFixed | lbs::kOwnerDrawVariable)) != 0;
  od.variable = (s & lbs::kOwnerDrawVariable) != 0;
  // A list that draws itself has strings in any case; an owner-drawn one only with kHasStrings,
  // and otherwise the parameter of an added item is plain data.
  od.has_strings = !od.owner_draw || (s & lbs::kHasStrings) != 0;
  od.sorted = (s & lbs::kSort) != 0;
  return od;
}

bool ListBox::multiple() const { return (style() & (lbs::kMultipleSel | lbs::kExtendedSel)) != 0; }

int32_t ListBox::dialog_code() const { return dlgc::kWantArrows | dlgc::kWantChars; }

// Does its work while height_ is unset. Only a fixed owner-drawn list asks for its height here,
// and an answer of 0 or less leaves the default of 16.
void ListBox::ensure_measured() {
  if (height_ > 0) return;
  ListOwnerDraw od = owner_draw();
  height_ = kTextItemHeight;
  if (od.owner_draw && !od.variable) {
    int32_t h = ListItems::measure(od, 0, 0, kTextItemHeight);
    if (h > 0) height_ = h;
  }
}

// An item's own height comes first, then the list's, then the default, so the result is above zero
// even before measuring.
int32_t ListBox::item_height(int32_t index) const {
  if (items_.valid(index) && items_[index].height > 0) return items_[index].height;
  return height_ > 0 ? height_ : kTextItemHeight;
}

Rect ListBox::item_rect(int32_t index) const {
  Rect c = scroller_.view_rect();
  int32_t y = c.top;
  // Items scrolled off the top have no rectangle. One below the view gets its unclipped place:
  // with top_ 2 and heights of 16, item 4 starts 32 below the view's top.
  if (index < top_) return {};
  for (int32_t i = top_; i < index; ++i) y += item_height(i);
  return {c.left, y, c.right, y + item_height(index)};
}

int32_t ListBox::item_from_point(Point p) const {
  Rect c = scroller_.view_rect();
  if (!c.contains(p)) return -1;
  int32_t y = c.top;
  for (int32_t i = top_; i < items_.count(); ++i) {
    int32_t h = item_height(i);
    if (p.y < y + h) return i;
    y += h;
  }
  // The point lies in the blank space under the last item.
  return -1;
}

void ListBox::select(int32_t index, bool by_user) {
  if (!multiple()) {
    // An index of -1 matches no item and so clears the selection.
    for (int32_t i = 0; i < items_.count(); ++i) items_[i].selected = i == index;
  } else if (items_.valid(index)) {
    // The user's click toggles the item, while a message only ever selects it. The other items
    // keep their marks.
    items_[index].selected = by_user ? !items_[index].selected : true;
  }
  current_ = items_.valid(index) ? index : -1;
  invalidate();
  reveal(current_);
  // Told last, so a parent that asks for the selection in its handler gets the new one.
  if (by_user && (style() & lbs::kNotify)) notify_parent(lbn::kSelChange);
}

LResult ListBox::on_message(uint32_t message, WParam wparam, LParam lparam) {
  ListOwnerDraw od = owner_draw();
  // An owner-drawn list without strings takes the second parameter as the item's data.
  auto text_of = [&od](LParam l) {
    return l && od.has_strings ? std::string_view(reinterpret_cast<const char*>(l))
                               : std::string_view();
  };
  switch (message) {
    case ui::msg::kCreate:
      // The list's own bar (its scroller's) scrolls it: the frame keeps no room for the bar a
      // scroll style would give it, which would stand beside the list's as a second one.
      ui::modify_style(handle(), ui::ws::kVScroll | ui::ws::kHScroll, 0);
      ensure_measured();
      return 0;
    case lb::kAddString: {
      int32_t i = items_.add(od, text_of(lparam), static_cast<uintptr_t>(lparam));
      // The item may land at or before the current one, which then moves down: current 3 with an
      // insertion at 1 becomes 4. With nothing current, -1 stays.
      if (current_ >= i) ++current_;
      invalidate();
      return i;
    }
    case lb::kInsertString: {
      int32_t i = items_.insert(od, static_cast<int32_t>(wparam), text_of(lparam),
                                static_cast<uintptr_t>(lparam));
      if (i < 0) return kLbErr;
      if (current_ >= i) ++current_;
      invalidate();
      return i;
    }
    case lb::kDeleteString: {
      auto i = static_cast<int32_t>(wparam);
      if (!items_.erase(i)) return kLbErr;
      // Deleting the current item leaves none current, and the parent gets no kSelChange. Deleting
      // item 2 turns current 5 into 4.
      if (current_ == i)
        current_ = -1;
      else if (current_ > i)
        --current_;
      invalidate();
      return items_.count();
    }
    case lb::kResetContent:
      items_.clear();
      current_ = -1;
      top_ = 0;
      invalidate();
      return 0;
    case lb::kGetCount:
      return items_.count();
    case lb::kGetCurSel:
      return current_;
    case lb::kSetCurSel: {
      auto i = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      if (multiple()) return kLbErr;
      select(i, false);
      // Passing -1 clears the selection and still returns kLbErr, since no item is selected
      // afterwards.
      return items_.valid(i) ? i : kLbErr;
    }
    case lb::kSetSel: {  // multiple selection: wparam selects, lparam is the index (-1 all)
      if (!multiple()) return kLbErr;
      auto i = static_cast<int32_t>(lparam);
      // Changes the marks alone: current_ stays where it is and the parent is not told.
      for (int32_t k = 0; k < items_.count(); ++k) {
        if (i == -1 || k == i) items_[k].selected = wparam != 0;
      }
      invalidate();
      return 0;
    }
    case lb::kGetSel: {
      auto i = static_cast<int32_t>(wparam);
      return items_.valid(i) ? (items_[i].selected ? 1 : 0) : kLbErr;
    }
    case lb::kGetSelCount: {
      if (!multiple()) return kLbErr;
      int32_t n = 0;
      for (int32_t k = 0; k < items_.count(); ++k) n += items_[k].selected ? 1 : 0;
      return n;
    }
    case lb::kGetText:
      return items_.copy_text(od, static_cast<int32_t>(wparam), lparam);
    case lb::kGetTextLen:
      return items_.text_length(od, static_cast<int32_t>(wparam));
    case lb::kGetItemData:
      return items_.item_data(static_cast<int32_t>(wparam));
    case lb::kSetItemData:
      return items_.set_item_data(static_cast<int32_t>(wparam), static_cast<uintptr_t>(lparam));
    case lb::kFindString:
    case lb::kFindStringExact:
      return items_.find_item(od, lparam, static_cast<int32_t>(static_cast<intptr_t>(wparam)),
                              message == lb::kFindStringExact);
    case lb::kSelectString: {
      auto start = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      int32_t i = items_.find_item(od, lparam, start, false);
      if (i < 0) return kLbErr;
      // Selected as if by message, so there is no kSelChange.
      select(i, false);
      return i;
    }
    case lb::kGetTopIndex:
      return top_;
    case lb::kSetTopIndex: {
      auto i = static_cast<int32_t>(wparam);
      if (!items_.valid(i)) return kLbErr;
      top_ = i;  // kept within range: the last page stays full
      invalidate();
      return 0;
    }
    case lb::kGetItemRect: {
      auto i = static_cast<int32_t>(wparam);
      if (!items_.valid(i)) return kLbErr;
      *reinterpret_cast<Rect*>(lparam) = item_rect(i);
      return 0;
    }
    case lb::kSetTabStops: {
      if (!(style() & lbs::kUseTabStops)) return 0;
      const auto* stops = reinterpret_cast<const int32_t*>(lparam);
      tab_stops_.clear();
      // Kept in dialog units; tab_stops turns them into pixels at each paint, with the font then
      // in use. A null pointer leaves the list empty, which brings back the default spacing.
      for (WParam i = 0; stops != nullptr && i < wparam; ++i) tab_stops_.push_back(stops[i]);
      invalidate();
      return 1;
    }
    case lb::kGetItemHeight:
      return item_height(static_cast<int32_t>(wparam));
    case lb::kSetItemHeight: {
      // Only the low 16 bits count, and heights from 1 to 255 are accepted. A variable list sets
      // the one item; otherwise, or with a bad index, the height of the whole list changes.
      auto h = static_cast<int32_t>(lparam & 0xFFFF);
      if (h <= 0 || h > 255) return kLbErr;
      if (od.variable && items_.valid(static_cast<int32_t>(wparam)))
        items_[static_cast<int32_t>(wparam)].height = h;
      else
        height_ = h;
      invalidate();
      return 0;
    }
    case ui::msg::kLButtonDown: {
      ui::set_focus(handle());
      int32_t i = item_from_point(ui::point_of(lparam));
      // A click on blank space takes the focus but leaves the selection alone.
      if (i >= 0) select(i, true);
      return 0;
    }
    case ui::msg::kLButtonDblClk: {
      int32_t i = item_from_point(ui::point_of(lparam));
      // Only tells the parent; the first press of the pair has already made the selection.
      if (i >= 0 && (style() & lbs::kNotify)) notify_parent(lbn::kDblClk);
      return 0;
    }
    case ui::msg::kKeyDown: {
      // Page keys move one item less than a page, so one stays in common: with 6 to a page, Page
      // Down goes from 10 to 15 and Page Up from 10 to 5. With nothing current, Down and Up both
      // go to item 0.
      int32_t i = current_;
      if (wparam == ui::vk::kDown)
        i = std::min(current_ + 1, items_.count() - 1);
      else if (wparam == ui::vk::kUp)
        i = std::max(current_ - 1, 0);
      else if (wparam == ui::vk::kHome)
        i = 0;
      else if (wparam == ui::vk::kEnd)
        i = items_.count() - 1;
      else if (wparam == ui::vk::kNext)
        i = std::min(std::max(current_, 0) + per_page() - 1, items_.count() - 1);
      else if (wparam == ui::vk::kPrior)
        i = std::max(current_ - per_page() + 1, 0);
      else
        return 0;
      // The validity check matters in an empty list, where Up and Home give 0 although there is no
      // such item.
      if (i != current_ && items_.valid(i)) select(i, true);
      return 0;
    }
    case ui::msg::kVScroll:
    case ui::msg::kMouseWheel:
      if (scroller_.follow(message, wparam, lparam, top_)) invalidate();
      return 0;
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      // The focus mark on the current item depends on who has the focus, so it must be redrawn
      // both ways.
      invalidate();
      if (style() & lbs::kNotify)
        notify_parent(message == ui::msg::kSetFocus ? lbn::kSetFocus : lbn::kKillFocus);
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

TabStops ListBox::tab_stops(gfx::DeviceContext& dc) const {
  // A dialog unit across is a quarter of the font's average letter.
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The sample has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
  // halving rounds it. An extent of 364 gives 14, then 7.
  const int32_t average = std::max((dc.text_extent(kLetters).cx / 26 + 1) / 2, 1);
  const auto pixels = [average](int32_t units) { return units * average / 4; };
  TabStops tabs;
  if (tab_stops_.size() <= 1) {
    // One stop repeats at its own distance; none means every 32 units, which is 56 pixels for an
    // average of 7.
    tabs.every = std::max(pixels(tab_stops_.empty() ? 32 : tab_stops_.front()), 1);
  } else {
    // Several stops are positions of their own, with the default spacing given beside them.
    for (int32_t units : tab_stops_) tabs.at.push_back(pixels(units));
    tabs.every = std::max(pixels(32), 1);
  }
  return tabs;
}

void ListBox::paint(gfx::DeviceContext& dc) {
  Rect whole = ui::client_rect(handle());
  Rect c = scroller_.view_rect();
  dc.fill_solid_rect(whole, gfx::system_color(gfx::sys_color::Window));
  ListOwnerDraw od = owner_draw();
  bool enabled = ui::is_window_enabled(handle());
  bool focused = ui::focus_window() == handle();
  std::optional<TabStops> tabs;
  if (style() & lbs::kUseTabStops) tabs = tab_stops(dc);
  int32_t y = c.top;
  // Stops at the first item that starts below the view, so the last one drawn may be cut off.
  for (int32_t i = top_; i < items_.count() && y < c.bottom; ++i) {
    Rect r{c.left, y, c.right, y + item_height(i)};
    // The two flags are independent: with multiple selection the current item can have the focus
    // mark without being selected.
    uint32_t state =
        (items_[i].selected ? ods::kSelected : 0) | (focused && i == current_ ? ods::kFocus : 0);
    items_.draw(od, dc, i, r, state, enabled, tabs ? &*tabs : nullptr);
    y = r.bottom;
  }
  // The edge comes last, over the items, because it lies inside the client area they are drawn in.
  if ((style() & ui::ws::kBorder) || (ui::window_ex_style(handle()) & ui::ws::kExClientEdge)) {
    dc.draw_edge(whole, gfx::edge::Sunken, gfx::edge_side::Rect);
  }
}

}  // namespace plat::ctl
