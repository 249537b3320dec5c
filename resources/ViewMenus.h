#pragma once
// The view menus (menu 205): one pop-up per kind of report view, in this order: graph,
// workspace, movie, text, multimedia and read-only text. The main frame copies the focused
// view's pop-up into its menu bar as the view menu.

#include <cstdint>
#include <span>

#include "platform/res/MenuTemplate.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kViewMenus = 205;
}  // namespace ids

std::span<const plat::res::MenuResource> view_menus();

}  // namespace resources
