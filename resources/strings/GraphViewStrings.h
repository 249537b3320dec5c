#pragma once
// String ids of the graph view's own menus: the page of thumbnails' pop-ups of its traces.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> graph_view_strings();

namespace ids {

// The titles of the page's "Trace Appearance" and "Remove All Traces" pop-ups, and the item
// that removes every trace of one event context.
inline constexpr uint32_t kTraceAppearancePopup = 33146;
inline constexpr uint32_t kRemoveAllTracesPopup = 37000;
inline constexpr uint32_t kContextTracesItem = 52089;
// The lines a graph pane writes into a link's description: its heading and its trace count.
inline constexpr uint32_t kGraphPaneLine = 52919;
inline constexpr uint32_t kGraphPaneTraceCount = 52925;

}  // namespace ids
}  // namespace resources
