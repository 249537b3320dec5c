/*
 * Serves a constant table of message texts keyed by id, as a span that stays valid for the whole
 * run.
 */
#include "resources/TextLinkResources.h"

namespace resources {

namespace {
// The file filter alternates descriptions and patterns between bars, and a double bar ends it.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kHighlightLinkPosition, "Please highlight the link position in the text view!"},
    {ids::kCannotLocateLink, "Could not locate the link!\nIt may be in another text pane."},
    {ids::kLinkInOtherTextPane, "Link is in text pane named \"%s\"."},
    {ids::kOtherReportFilter,
     "Valdrin report data file (*.dat)|*.dat|Valdrin report file (*.vrf)|*.vrf|Valdrin exported "
     "report(*.vd)|*.vd||"},
    {ids::kDeleteSlides,
     "This will delete all selected links in your presentation!\nAre you sure?"},
};
}  // namespace

std::span<const plat::res::StringEntry> text_link_strings() { return kStrings; }

}  // namespace resources
