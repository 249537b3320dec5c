/*
 * Supplies the texts of the multimedia pane, from menu items and generated pages to failure
 * messages, as one constant table behind a single accessor.
 */
#include "resources/strings/HtmlViewStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Id 33015, the background colour command, has no row here because the movie pane uses the same
// number and its table holds the text. The "&" in "C&entre" marks the letter after it as the
// menu's access key.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kHtmlCentre, "C&entre"},
    {ids::kHtmlPowerPoint, "PowerPoint"},
    {ids::kHtmlPaneLine, "Multimedia Pane:"},
    {ids::kHtmlPowerPointPage, "PowerPoint Presentation"},
    {ids::kHtmlAddressPage, "Web address kept in the report (click to open it): %s"},
    {ids::kHtmlCannotShow, "The document \"%s\" cannot be shown."},
    {ids::kHtmlPageTooComplex, "The page is too complex to lay out."},
    {ids::kHtmlNoOfficeSuite,
     "Word, Excel and PowerPoint files are shown through LibreOffice, which is not installed."},
    {ids::kHtmlExcelLaunchFailed, "Cannot launch Microsoft Excel!"},
    {ids::kHtmlWordLaunchFailed, "Could not launch Microsoft Word!"},
    {ids::kHtmlPowerPointLaunchFailed, "Could not launch Microsoft PowerPoint!"},
    {ids::kHtmlPowerPointOpenFailed, "Could not open PowerPoint file\n%s"},
};
}  // namespace

std::span<const plat::res::StringEntry> html_view_strings() { return kStrings; }

}  // namespace resources
