#pragma once
// Who measures and draws the owner-drawn items of pop-up menus. The window that shows a pop-up
// menu asks the painter last registered for an owner-drawn item's command: a measure request and
// a draw request of kind odt::kMenu, whose item id is the command and whose data is the item's
// value. An owner-drawn item that no painter knows shows its text.
//
// User-interface thread only.

#include <cstdint>

#include "platform/ctl/OwnerDraw.h"

namespace plat::ctl {

class MenuItemPainter {
 public:
  virtual ~MenuItemPainter();

  // Sets the item's width (and, when it wants another than the menu's, its height).
  virtual void measure_menu_item(MeasureItemRequest& request) const = 0;
  // Draws the whole item inside request.item_rect.
  virtual void draw_menu_item(const DrawItemRequest& request) const = 0;
};

// The painter draws the items of that command until it is removed; a later painter of the same
// command goes before it.
void add_menu_item_painter(uint32_t command, const MenuItemPainter& painter);
void remove_menu_item_painter(uint32_t command, const MenuItemPainter& painter);
// Every command of the painter.
void remove_menu_item_painter(const MenuItemPainter& painter);
const MenuItemPainter* menu_item_painter(uint32_t command);

}  // namespace plat::ctl
