#pragma once
// The graph pane's context menu (142), the trace appearance dialog (151) and the texts
// of its furniture, for the programs' resource module.

#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"

namespace resources {

std::span<const plat::res::MenuResource> graph_menus();
std::span<const plat::res::StringEntry> graph_strings();
std::span<const plat::res::DialogResource> graph_dialogs();

}  // namespace resources
