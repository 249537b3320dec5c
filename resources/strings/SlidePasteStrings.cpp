/*
 * Pairs the ids of the slide paste texts with their words and lends the table out as a read-only
 * span.
 */
#include "resources/strings/SlidePasteStrings.h"

namespace resources {

namespace {

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kSlidePasteNotGlobal, "Paste operation failed. Link must be global."},
    {ids::kSlidePasteTitle, "Please enter slide title:"},
};

}  // namespace

std::span<const plat::res::StringEntry> slide_paste_strings() { return kStrings; }

}  // namespace resources
