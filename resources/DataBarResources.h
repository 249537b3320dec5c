#pragma once
// The data bar's strings and the menu of its context menus (141), shared by both programs.

#include <span>

#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> data_bar_strings();
std::span<const plat::res::MenuResource> data_bar_menus();

}  // namespace resources
