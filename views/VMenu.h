#pragma once
// Building and tidying context menus. A VMenu names a menu it does not own (a context menu built
// item by item, or a pop-up taken from a menu resource) and adds the operations the program's
// context menus share: a separator is never doubled, items with command id 0xFFFF show greyed,
// pop-ups are copied in from menu resources, and one item is made the default.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Geometry.h"

namespace plat::menu {
class Menu;
}

class VMenu {
 public:
  // Command id of items that are shown greyed and never chosen.
  static constexpr uint32_t kGreyedCommand = 0xFFFF;

  // Results of InsertSubMenuFromResource.
  static constexpr int kNothingDone = 0;
  static constexpr int kAdded = 1;
  static constexpr int kReplaced = 2;

  explicit VMenu(plat::menu::Menu& menu) : menu_(&menu) {}

  plat::menu::Menu& menu() const { return *menu_; }

  // Tidies the menu, then shows it as a pop-up; the command chosen, 0 when dismissed.
  uint32_t TrackPopupMenu(uint32_t flags, int32_t x, int32_t y);
  // Greys the 0xFFFF items, removes each separator that follows a separator and a trailing
  // separator. The first item, and an item after a pop-up, never follow a separator.
  void Tidy();

  // Appends an item; a separator after a separator (not a pop-up) is dropped, and that counts as
  // success.
  bool AppendMenu(uint32_t flags, uint32_t id = 0, std::string_view text = {});
  // Position of the first item with exactly that text; -1 when none.
  int FindMenuItem(std::string_view text) const;
  // By command, the position of the item with that command id; otherwise the position of the
  // item titled with that string resource. -1 when none.
  int FindMenuItemPos(uint32_t value, bool by_command) const;
  // A new empty pop-up titled with the string, appended or put in place of the item with that
  // title; the returned object names the pop-up, which the menu owns. Null when the string does
  // not exist.
  std::unique_ptr<VMenu> AddSubMenu(uint32_t string_id);
  // Copies pop-up `popup` of a menu resource into the menu; kNothingDone, kAdded or kReplaced.
  // `alternative` (-1: the same pop-up) is the one put in when the title already holds a pop-up.
  int InsertSubMenuFromResource(uint32_t menu_id, int popup, int alternative, bool separator);
  // Makes the item with that command id the only default item; the previous default's id
  // (0xFFFFFFFF when there was none).
  uint32_t SetDefaultItem(uint32_t command);

 private:
  plat::menu::Menu* menu_;
};
