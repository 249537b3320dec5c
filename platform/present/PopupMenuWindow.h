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

// The command chosen, 0 when the menu was dismissed. The flags are the pop-up request's
// (prompt::kPopupRightAlign, kPopupCenterAlign place the menu's right edge or middle at the
// anchor).
uint32_t track_popup_menu_window(const menu::MenuSnapshot& menu, Point anchor, Handle owner,
                                 uint32_t flags = 0);

// Where a menu of the size stands on the screen, as desktops place them: its top-left corner at
// the anchor; where it would cross the right edge it flips to the other side (its right edge at
// `flip_right`: the anchor for a pop-up menu, the left edge of the menu a sub-menu opens from),
// where it would cross the bottom it flips above (its bottom at `flip_bottom`); what still does not
// fit is shifted inside the screen, its top-left corner kept on it.
Rect place_menu(Point anchor, Size size, const Rect& screen, int32_t flip_right,
                int32_t flip_bottom);

}  // namespace plat::present
