#pragma once
// Dialog templates of the data-management control, by the ids its code asks for.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> control_dialogs();

}  // namespace resources

namespace resources::control_ids {

// The property page: an empty child page.
inline constexpr uint32_t kDialogPropPage = 6;

// "Enter text": one multi-line edit with OK and Cancel.
inline constexpr uint32_t kDialogEnterText = 152;
inline constexpr uint32_t kEnterTextEdit = 1026;

}  // namespace resources::control_ids
