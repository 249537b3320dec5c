#pragma once
// The dialogs of a graph page's furniture: "Grid Settings" (234), "Thumbnail Layout" (235) and
// "Format Cycle Number String" (236), with the captions and placeholders of the label dialogs
// of graph titles, axes, bottom labels, page titles and keys, and their range messages.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kDialogGridSettings = 234;
inline constexpr uint32_t kDialogThumbnailLayout = 235;
inline constexpr uint32_t kDialogCycleFormat = 236;

// Captions of the label dialog's rows.
inline constexpr uint32_t kTitleTextCaption = 52160;
inline constexpr uint32_t kInBracketsCaption = 52161;
inline constexpr uint32_t kFirstStringCaption = 52162;
inline constexpr uint32_t kSecondStringCaption = 52163;
inline constexpr uint32_t kKeyPropertiesTitle = 52164;
inline constexpr uint32_t kBottomLabelCaption = 52165;
inline constexpr uint32_t kSecondBottomLabelCaption = 52166;
// A bottom label that draws the time marks' numbers (and their unit).
inline constexpr uint32_t kTickMarkValues = 52167;
inline constexpr uint32_t kTickMarkValuesAndUnit = 52168;
// A number typed outside its limits (the limits as "%s").
inline constexpr uint32_t kNumberOutsideRange = 52169;
inline constexpr uint32_t kIntegerOutsideRange = 52170;
// "Thumbnail Tick Marks...": the spacing prompt.
inline constexpr uint32_t kTickSpacingPrompt = 52096;
}  // namespace ids

std::span<const plat::res::DialogResource> graph_page_dialogs();
std::span<const plat::res::StringEntry> graph_page_strings();

}  // namespace resources
