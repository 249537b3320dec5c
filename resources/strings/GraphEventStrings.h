#pragma once
// String ids of the graph behaviour: the event bars' and event markers' menu items, and the
// graph pane's selection commands.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> graph_event_strings();

namespace ids {

// An event bar's "Add Event" pop-up and an event marker's items.
inline constexpr uint32_t kCommandRemoveEvent = 33110;
inline constexpr uint32_t kCommandAddEvent = 33111;
inline constexpr uint32_t kCommandAddFootContact = 33112;
inline constexpr uint32_t kCommandAddFootOff = 33113;
inline constexpr uint32_t kCommandAddGeneralEvent = 33114;
inline constexpr uint32_t kCommandSetReplayStart = 33394;
inline constexpr uint32_t kCommandSetReplayEnd = 33395;

// The graph pane's selection commands.
inline constexpr uint32_t kCommandPhasePlot = 33206;
inline constexpr uint32_t kCommandSelectAll = 33276;
inline constexpr uint32_t kCommandAsciiToClipboard = 33166;
// A phase plot of two series that share no time, and its caption.
inline constexpr uint32_t kPolarPlotNoOverlap = 52968;
inline constexpr uint32_t kPolarPlotErrorCaption = 52969;

}  // namespace ids
}  // namespace resources
