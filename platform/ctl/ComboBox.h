#pragma once
// The combo box: a selection field with a list that drops down below it. A drop-down combo box
// has an edit in its field (child id 1001); a drop-down list shows the selected item there. An
// owner-drawn combo box asks its owner to measure the selection field (item -1) and the items,
// and to draw both: the field with kComboBoxEdit in its state and the selected item's index, or
// -1 when nothing is selected.
//
// The dropped list is a pop-up window of class "ComboLBox" below the field; choosing in it
// tells the parent kSelChange, kSelEndOk and kCloseUp, in that order.

#include <memory>

#include "platform/ctl/Control.h"
#include "platform/ctl/ListItems.h"
#include "platform/ctl/RowScroller.h"

namespace plat::ctl {

class ComboBox : public Control {
 public:
  explicit ComboBox(Handle window);

  static constexpr uint32_t kEditId = 1001;

  const ListItems& items() const { return items_; }
  int32_t current() const { return current_; }
  bool dropped() const { return list_ != kNullHandle; }
  Handle dropped_list() const { return list_; }
  Handle edit() const { return edit_; }
  int32_t item_height() const { return item_height_; }
  // The field's parts in client coordinates.
  Rect field_rect() const;
  Rect button_rect() const;

  // For the dropped list, whose first shown item is `top`.
  void paint_list(gfx::DeviceContext& dc, const Rect& view, int32_t top);
  int32_t list_item_from_point(Point p, int32_t top) const;
  void choose(int32_t index);

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  ListOwnerDraw owner_draw() const;
  uint32_t kind() const;
  void select(int32_t index, bool by_user);
  void show_list(bool show);
  void sync_text();

  ListItems items_;
  int32_t current_ = -1;
  int32_t item_height_ = 16;
  int32_t field_height_ = 20;
  int32_t dropped_height_ = 100;
  Handle edit_ = kNullHandle;
  Handle list_ = kNullHandle;
};

// The dropped list's window: it draws the combo box's items and passes clicks back to it. Items
// that do not fit bring a scroll bar; the list opens with the selected item in view and keeps
// it there as the arrow keys move it.
class ComboList : public Control {
 public:
  explicit ComboList(Handle window) : Control(window), scroller_(window) {}
  ComboBox* combo() const;
  int32_t top_index() const { return top_; }
  const RowScroller& scroller() const { return scroller_; }
  // Scrolls as little as needed to show the item.
  void reveal(int32_t index);

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  void sync_layout() override;

 private:
  RowScroller scroller_;
  int32_t top_ = 0;
};

}  // namespace plat::ctl
