#include "resources/strings/GraphViewStrings.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kTraceAppearancePopup, "Trace Appearance"},
    {ids::kRemoveAllTracesPopup, "Remove All Traces"},
    {ids::kContextTracesItem, "%s traces"},
};
}  // namespace

std::span<const plat::res::StringEntry> graph_view_strings() { return kStrings; }

}  // namespace resources
