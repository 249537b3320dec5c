#pragma once
// Texts of the Slides list's "Paste": a copied link joins the presentation only when it shows
// the whole layout, under the title the person gives it.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kSlidePasteNotGlobal = 52564;
inline constexpr uint32_t kSlidePasteTitle = 52565;
}  // namespace ids

std::span<const plat::res::StringEntry> slide_paste_strings();

}  // namespace resources
