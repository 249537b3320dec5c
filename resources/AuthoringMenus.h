#pragma once
// The authoring program's main menu and keys: the menu and the accelerators of its document
// template (129), which the main frame loads as its menu bar and key table. The viewer never
// loads them.

#include <cstdint>
#include <span>

#include "platform/res/AcceleratorTable.h"
#include "platform/res/MenuTemplate.h"

namespace resources {

namespace ids {
// The authoring program's document template: menu, toolbar and document string share the number.
inline constexpr uint32_t kAuthoringTemplate = 129;
}  // namespace ids

// The position on the menu bar of the pop-up that the active view fills with its own commands
// (the main frame renames and refills it when a view gets the focus).
inline constexpr int kAuthoringViewMenuPosition = 5;

std::span<const plat::res::MenuResource> authoring_menus();
std::span<const plat::res::AcceleratorResource> authoring_accelerators();

}  // namespace resources
