#pragma once
// Texts of the value list's commands on a report's text objects.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
// Renaming a text that links still name.
inline constexpr uint32_t kTextRenameReferenced = 52552;
}  // namespace ids

std::span<const plat::res::StringEntry> text_object_strings();

}  // namespace resources
