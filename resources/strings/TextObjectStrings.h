#pragma once
// Texts of the value list's commands on a report's text objects.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
// Renaming a text that links still name.
inline constexpr uint32_t kTextRenameReferenced = 52552;
// "Create Copy": the caption, the line shown when the copy replaces a link's text, and a name
// that cannot be used.
inline constexpr uint32_t kTextCopyName = 52556;
inline constexpr uint32_t kTextNameNotAllowed = 52557;
inline constexpr uint32_t kTextCopyForLink = 52566;
}  // namespace ids

std::span<const plat::res::StringEntry> text_object_strings();

}  // namespace resources
