#pragma once
// A full copy of a menu at one moment, as a plain value: what a person would see when the menu
// pops up (texts, separators, greyed, checked and default items, owner-drawn items with their
// values, sub-menus). Pop-up menu requests carry one, so an answer provider can show or check the
// menu without touching the live one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu/MenuFlags.h"

namespace plat::menu {

struct MenuSnapshotItem {
  uint32_t id = 0;
  uint32_t flags = 0;  // type and state; kPopup when `children` is a sub-menu
  std::string text;
  uint64_t item_data = 0;
  std::vector<MenuSnapshotItem> children;

  bool is_popup() const { return (flags & kPopup) != 0; }
  bool is_separator() const { return (flags & kSeparator) != 0; }
  bool is_owner_drawn() const { return (flags & kOwnerDraw) != 0; }
  bool is_greyed() const { return (flags & (kGrayed | kDisabled)) != 0; }
  bool is_checked() const { return (flags & kChecked) != 0; }
  bool is_default() const { return (flags & kDefault) != 0; }
};

class MenuSnapshot {
 public:
  std::vector<MenuSnapshotItem> items;

  // The command item with that id, searching sub-menus depth first; null when none.
  const MenuSnapshotItem* find(uint32_t id) const;
  // The first item (commands and pop-ups, sub-menus included) with exactly that text.
  const MenuSnapshotItem* find_text(std::string_view text) const;
  // Whether a person could choose the command: present, not greyed, not a separator or pop-up,
  // and every pop-up on the way to it enabled.
  bool can_choose(uint32_t id) const;
  // One line per item, sub-menus indented: "[popup] Trace", "33038 Appearance... (checked)".
  std::string to_string() const;
};

}  // namespace plat::menu
