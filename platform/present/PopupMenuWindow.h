#pragma once
// A pop-up menu on the screen: a window of its own below or beside its anchor that tracks the
// mouse and the keys until a command is chosen or the menu is dismissed. Sub-menus open beside
// their item (click, Enter or Right); Escape or Left closes a sub-menu, Escape or a click
// elsewhere dismisses the menu; Up and Down move, a letter chooses the item it underlines.
//
// Belongs to the user-interface thread.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"
#include "platform/menu/MenuSnapshot.h"

namespace plat::present {

// The command chosen, 0 when the menu was dismissed.
uint32_t track_popup_menu_window(const menu::MenuSnapshot& menu, Point anchor, Handle owner);

}  // namespace plat::present
