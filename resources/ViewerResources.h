#pragma once
// The viewer's own resources: the menu and accelerators of its document template (130) and the
// Open Report dialog (183). The authoring program never loads them.

#include <span>

#include "platform/res/AcceleratorTable.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/MenuTemplate.h"

namespace resources {

// The position on the viewer's menu bar of the pop-up that the focused view fills with its own
// commands, as the authoring program's bar has one.
inline constexpr int kViewerViewMenuPosition = 3;

std::span<const plat::res::DialogResource> viewer_dialogs();
std::span<const plat::res::MenuResource> viewer_menus();
std::span<const plat::res::AcceleratorResource> viewer_accelerators();

}  // namespace resources
