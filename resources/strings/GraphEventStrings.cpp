/*
 * Supplies the menu texts of event bars, event markers and graph panes, plus the message for
 * series that share no time.
 */
#include "resources/strings/GraphEventStrings.h"

namespace resources {

namespace {
// The tab parts the menu label from the shortcut shown beside it; changing "Ctrl-K" here does not
// rebind the key.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kCommandRemoveEvent, "Remove Event"},
    {ids::kCommandAddEvent, "Add Event"},
    {ids::kCommandAddFootContact, "Foot Contact"},
    {ids::kCommandAddFootOff, "Foot Off"},
    {ids::kCommandAddGeneralEvent, "General"},
    {ids::kCommandSetReplayStart, "Set Replay Start"},
    {ids::kCommandSetReplayEnd, "Set Replay End"},
    {ids::kCommandPhasePlot, "Phase Plot"},
    {ids::kCommandSelectAll, "Select All"},
    {ids::kCommandAsciiToClipboard, "ASCII to Clipboard\tCtrl-K"},
    {ids::kPolarPlotNoOverlap, "Cannot create polar plot:\n Data series don't overlap in time"},
    {ids::kPolarPlotErrorCaption, "Error"},
};
}  // namespace

std::span<const plat::res::StringEntry> graph_event_strings() { return kStrings; }

}  // namespace resources
