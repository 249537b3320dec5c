#pragma once
// The pages of a display set's appearance sheet, "Sticks" (148: stick shape, thickness and
// length) and "Segments" (154: segment shape and mesh file), and "Select events for
// Normalization" (226: the events that start and end a live trace's cycle), with their texts.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::DialogResource> appearance_sheet_dialogs();
std::span<const plat::res::StringEntry> appearance_sheet_strings();

namespace ids {

inline constexpr uint32_t kDialogAppearanceSticks = 148;
inline constexpr uint32_t kDialogAppearanceSegments = 154;
inline constexpr uint32_t kDialogSelectEvents = 226;
// The first entry of the start-event list.
inline constexpr uint32_t kNoEventText = 52085;

}  // namespace ids

}  // namespace resources
