#pragma once
// The list box: single or multiple selection, sorted or in insertion order, items with data,
// owner-drawn items of a fixed or variable height. Selecting with the mouse or the arrow keys
// tells a kNotify list box's parent kSelChange; a double click, kDblClk. Selecting by message
// tells nobody, as the system's callers expect. Items that do not fit bring a vertical scroll bar;
// the top index follows the bar, the mouse wheel and the selection (which it keeps in view).

#include "platform/ctl/Control.h"
#include "platform/ctl/ListItems.h"
#include "platform/ctl/RowScroller.h"

namespace plat::ctl {

class ListBox : public Control {
 public:
  explicit ListBox(Handle window);

  const ListItems& items() const { return items_; }
  int32_t current() const { return current_; }
  int32_t top_index() const { return top_; }
  // The item under a client point, -1 when none.
  int32_t item_from_point(Point p) const;
  Rect item_rect(int32_t index) const;
  const RowScroller& scroller() const { return scroller_; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;
  void sync_layout() override;

 private:
  ListOwnerDraw owner_draw() const;
  bool multiple() const;
  int32_t item_height(int32_t index) const;
  void select(int32_t index, bool by_user);
  void ensure_measured();
  int32_t per_page() const;
  void reveal(int32_t index);
  TabStops tab_stops(gfx::DeviceContext& dc) const;

  ListItems items_;
  int32_t current_ = -1;
  int32_t top_ = 0;
  int32_t height_ = 0;  // fixed item height, 0 until measured
  // The tab stops given with kSetTabStops, in dialog units: none, every 32; one, every that many;
  // more, at each of them. Used with the style kUseTabStops.
  std::vector<int32_t> tab_stops_;
  RowScroller scroller_;
};

}  // namespace plat::ctl
