/*
 * Pairs the ids of the graph view's pop-up titles and pane description lines with their texts, and
 * hands them out as one read-only span.
 */
#include "resources/strings/GraphViewStrings.h"

namespace resources {

namespace {
// The "%s" takes an event context's name, so "Left" gives "Left traces".
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kTraceAppearancePopup, "Trace Appearance"},
    {ids::kRemoveAllTracesPopup, "Remove All Traces"},
    {ids::kContextTracesItem, "%s traces"},
    {ids::kGraphPaneLine, "Graph Pane:"},
    {ids::kGraphPaneTraceCount, "Contains %d traces"},
};
}  // namespace

std::span<const plat::res::StringEntry> graph_view_strings() { return kStrings; }

}  // namespace resources
