/*
 * Holds the viewer's document template string and its notice about a report open elsewhere, lent
 * out as a span.
 */
#include "resources/strings/ViewerStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Newlines split the template string into seven fields, and the empty ones keep the later ones in
// place.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kViewerTemplate,
     "Quelm Valdrin Viewer\n\nValdrin\n\n\nValdrin.Document\nValdrin Document"},
    {ids::kViewerReportOpenInAuthor,
     "This report is open in Korvath (process %d). Changes made there after this point are not "
     "shown."},
};
}  // namespace

std::span<const plat::res::StringEntry> viewer_strings() { return kStrings; }

}  // namespace resources
