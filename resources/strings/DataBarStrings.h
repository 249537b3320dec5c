#pragma once
// Resource ids of the data bar: its messages and the menu of its context menus (141).

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kDataBarCannotPaste = 51405;
inline constexpr uint32_t kDataBarCannotDelete = 51411;
// "Name is not unique! Please try again." is the shell's kEventNameNotUnique (52538).
inline constexpr uint32_t kDataBarNameNotUnique = 52538;
inline constexpr uint32_t kDataBarEnterContextName = 52539;
// "Edit Description" is the data model's item text.
inline constexpr uint32_t kDataBarEditDescription = 33178;

// The context menus of the data bar: pop-ups by position, 0 the value list, 1 the tree, 8 the
// Slides list, 9 the Links list.
inline constexpr uint32_t kDataBarMenu = 141;

}  // namespace resources::ids
