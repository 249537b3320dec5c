#pragma once
// The view menus (menu 205): one pop-up per kind of report view, in this order: graph,
// workspace, movie, text, multimedia and read-only text. The main frame copies the focused
// view's pop-up into its menu bar as the view menu.

#include <cstdint>
#include <span>

#include "platform/res/AcceleratorTable.h"
#include "platform/res/MenuTemplate.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kViewMenus = 205;
// The keys of the graph and text panes: they act while the pane has the keyboard, so that a key
// a pane names (Space, Ctrl+A) stays a typed key in a text box elsewhere.
inline constexpr uint32_t kGraphPaneKeys = 206;
inline constexpr uint32_t kTextPaneKeys = 207;
inline constexpr uint32_t kWorkspacePaneKeys = 208;
inline constexpr uint32_t kMultimediaPaneKeys = 209;
}  // namespace ids

std::span<const plat::res::MenuResource> view_menus();
std::span<const plat::res::AcceleratorResource> view_accelerators();

}  // namespace resources
