#pragma once
// A pop-up menu on the screen: a window of its own below or beside its anchor that tracks the
// mouse and the keys until a command is chosen or the menu is dismissed. Sub-menus open beside
// their item (click, Enter, Right, or the pointer resting on the item for a moment); Escape or
// Left closes a sub-menu, and so does the pointer moving onto another item of the menu it came
// from, which then takes the pointer (a press there chooses as in that menu). Escape or a press
// outside every open menu dismisses the menu; Up and Down move, a letter chooses the item it
// underlines.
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
