#pragma once
// The graph pane's context menus (141 and 142) and the texts of its furniture, for the programs'
// resource module.

#include <span>

#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"

namespace resources {

std::span<const plat::res::MenuResource> graph_menus();
std::span<const plat::res::StringEntry> graph_strings();

}  // namespace resources
