/*
 * Maps rotation orders to menu commands and back through one array, and builds and marks the
 * shared pop-up from that same array. AddEulerOrderMenu creates the pop-up only when it is absent
 * but sets its marks on each call, so the last caller's order and flip show.
 */
#include "derived/VEulerOrderMenu.h"

#include <array>
#include <memory>

#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DataFunctionStrings.h"

namespace {

// The index is the rotation order, so entry 3 must stay YZX; moving entries would change what an
// order means.
constexpr std::array<uint32_t, 6> kOrderCommands = {
    resources::ids::kMenuEulerXYZ, resources::ids::kMenuEulerXZY, resources::ids::kMenuEulerYXZ,
    resources::ids::kMenuEulerYZX, resources::ids::kMenuEulerZXY, resources::ids::kMenuEulerZYX};

// The position of the pop-up titled "Euler Order"; -1 when the menu has none.
int FindPopup(const plat::menu::Menu& menu, const std::string& title) {
  for (int position = 0; position < menu.count(); ++position) {
    // Only an item with a sub-menu counts, so a plain item of the same title is passed over.
    if (menu.sub_menu(position) && menu.text(position, plat::menu::kByPosition) == title)
      return position;
  }
  return -1;
}

}  // namespace

uint32_t EulerOrderCommand(int32_t order) {
  return order >= 0 && order < 6 ? kOrderCommands[static_cast<size_t>(order)] : 0;
}

int32_t EulerOrderOfCommand(uint32_t command) {
  for (size_t i = 0; i < kOrderCommands.size(); ++i) {
    if (kOrderCommands[i] == command) return static_cast<int32_t>(i);
  }
  return -1;
}

void AddEulerOrderMenu(plat::menu::Menu& menu, int32_t order, bool flipped) {
  using namespace plat::menu;
  const std::string title = plat::res::load_string(resources::ids::kMenuEulerOrder);
  if (FindPopup(menu, title) < 0) {
    auto popup = std::make_unique<Menu>();
    for (uint32_t command : kOrderCommands)
      popup->append(kString, command, plat::res::load_string(command));
    popup->append(kSeparator);
    popup->append(kString, kEulerFlipCommand, plat::res::load_string(kEulerFlipCommand));
    menu.append_popup(kPopup, std::move(popup), title);
  }
  // Looked up again because the menu took over the new pop-up above.
  Menu* popup = menu.sub_menu(FindPopup(menu, title));
  for (size_t i = 0; i < kOrderCommands.size(); ++i) {
    const bool current = static_cast<int32_t>(i) == order;
    // Unchecking matters too, as an earlier call may have marked another order.
    popup->check(kOrderCommands[i], kByCommand | (current ? kChecked : kUnchecked));
  }
  popup->check(kEulerFlipCommand, kByCommand | (flipped ? kChecked : kUnchecked));
}
