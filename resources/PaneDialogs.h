#pragma once
// The dialog templates of a report frame's pane window: the prompt (dialog 153 "Pane") shown
// while a pane is picked to be moved or removed.

#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> pane_dialogs();

}  // namespace resources
