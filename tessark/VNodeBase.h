#pragma once
// The entries of a node's dynamic shortcut submenus (Open, Edit, Set Status, Delete File): each
// kind of entry list fills a menu, or without a menu only counts, so that a command can find its
// entry again by number.
//
// User-interface thread only.

#include <cstdint>

namespace plat::menu {
class Menu;
}

class VNodeBase {
 public:
  virtual ~VNodeBase() = default;
  // Appends the entries to the menu (when given) with ids from `base`; the number of entries.
  virtual int32_t Fill(plat::menu::Menu* menu, uint32_t base) {
    (void)menu, (void)base;
    return 0;
  }
};
