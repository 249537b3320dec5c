#pragma once
// The dialog templates of the application shell: the frames of the main frame's two dialog bars,
// the time bar (135) and the data bar (139), which fill in their own controls, and the
// "Enter text" dialog (152), and "Select Window" (297), which the Window menu's "More Windows..."
// opens.

#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> shell_dialogs();

}  // namespace resources
