/*
 * Keeps a list that pairs menu commands with the painters that draw them, as plain pointers it
 * does not own. The lookup runs from the newest entry back, so a later painter covers an earlier
 * one until it is removed. A painter's destructor takes out its own entries, so the list keeps no
 * pointer to a destroyed painter.
 */
#include "platform/ctl/MenuItemPainter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plat::ctl {

namespace {

// Latest last; a painter lives on the user-interface thread only.
std::vector<std::pair<uint32_t, const MenuItemPainter*>>& registered_painters() {
  static std::vector<std::pair<uint32_t, const MenuItemPainter*>> painters;
  return painters;
}

}  // namespace

MenuItemPainter::~MenuItemPainter() { remove_menu_item_painter(*this); }

void add_menu_item_painter(uint32_t command, const MenuItemPainter& painter) {
  registered_painters().emplace_back(command, &painter);
}

// Takes out all equal pairs, so a painter added twice for one command is gone after one call.
void remove_menu_item_painter(uint32_t command, const MenuItemPainter& painter) {
  auto& painters = registered_painters();
  std::erase(painters, std::make_pair(command, &painter));
}

void remove_menu_item_painter(const MenuItemPainter& painter) {
  auto& painters = registered_painters();
  std::erase_if(painters, [&](const auto& entry) { return entry.second == &painter; });
}

const MenuItemPainter* menu_item_painter(uint32_t command) {
  const auto& painters = registered_painters();
  for (auto it = painters.rbegin(); it != painters.rend(); ++it) {
    if (it->first == command) return it->second;
  }
  return nullptr;
}

}  // namespace plat::ctl
