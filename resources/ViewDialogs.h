#pragma once
// The dialog templates of the report views: "New Hyperlink" (159), in which a person names a
// new hyperlink.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kDialogNewHyperlink = 159;
inline constexpr int32_t kNewHyperlinkTextControl = 1033;
}  // namespace ids

std::span<const plat::res::DialogResource> view_dialogs();

}  // namespace resources
