#pragma once
// Texts of the report's links that live in its text panes: finding a link's place in the text,
// a link to another report, and the data bar's Links and Slides lists.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
// "Link to other Report..." needs a text pane holding the place of the link.
inline constexpr uint32_t kHighlightLinkPosition = 52573;
inline constexpr uint32_t kCannotLocateLink = 52575;
// "%s": the text object that holds the link.
inline constexpr uint32_t kLinkInOtherTextPane = 52576;
// The file filter of the other report's file.
inline constexpr uint32_t kOtherReportFilter = 51715;
// Deleting slides from the presentation.
inline constexpr uint32_t kDeleteSlides = 52098;
}  // namespace ids

std::span<const plat::res::StringEntry> text_link_strings();

}  // namespace resources
