/*
 * Answers questions about a frozen menu tree by walking it depth first, parents before children,
 * and prints it as text. The look-ups by id share one walk, which a switch narrows to items a
 * person could reach. A found item is a pointer into the snapshot's own vectors, so it holds as
 * long as the snapshot lives unchanged.
 */
#include "platform/menu/MenuSnapshot.h"

namespace plat::menu {

namespace {

const MenuSnapshotItem* find_in(const std::vector<MenuSnapshotItem>& items, uint32_t id,
                                bool choosable_only) {
  for (const MenuSnapshotItem& item : items) {
    if (item.is_popup()) {
      // A greyed pop-up cannot be opened, so its whole branch is skipped, even where the commands
      // inside are enabled.
      if (choosable_only && item.is_greyed()) continue;
      if (const MenuSnapshotItem* found = find_in(item.children, id, choosable_only)) return found;
      continue;
    }
    if (item.is_separator() || item.id != id) continue;
    // The search goes on after a greyed match: a later, enabled item with the same id still makes
    // the command choosable.
    if (choosable_only && item.is_greyed()) continue;
    return &item;
  }
  return nullptr;
}

const MenuSnapshotItem* find_text_in(const std::vector<MenuSnapshotItem>& items,
                                     std::string_view text) {
  for (const MenuSnapshotItem& item : items) {
    if (!item.is_separator() && item.text == text) return &item;
    if (item.is_popup()) {
      if (const MenuSnapshotItem* found = find_text_in(item.children, text)) return found;
    }
  }
  return nullptr;
}

void write(const std::vector<MenuSnapshotItem>& items, int depth, std::string& out) {
  for (const MenuSnapshotItem& item : items) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (item.is_separator()) {
      out += "----\n";
      continue;
    }
    out += item.is_popup() ? std::string("[popup]") : std::to_string(item.id);
    out += ' ';
    out += item.text;
    if (item.is_owner_drawn()) out += " (owner-drawn " + std::to_string(item.item_data) + ")";
    if (item.is_greyed()) out += " (greyed)";
    if (item.is_checked()) out += " (checked)";
    if (item.is_default()) out += " (default)";
    out += '\n';
    if (item.is_popup()) write(item.children, depth + 1, out);
  }
}

}  // namespace

const MenuSnapshotItem* MenuSnapshot::find(uint32_t id) const { return find_in(items, id, false); }

const MenuSnapshotItem* MenuSnapshot::find_text(std::string_view text) const {
  return find_text_in(items, text);
}

bool MenuSnapshot::can_choose(uint32_t id) const { return find_in(items, id, true) != nullptr; }

std::string MenuSnapshot::to_string() const {
  std::string out;
  write(items, 0, out);
  return out;
}

}  // namespace plat::menu
