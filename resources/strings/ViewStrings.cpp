/*
 * Supplies the names, menu items, prompts and hyperlink descriptions of the report views as one
 * constant array, lent out as a span. The ids are plain numbers that must match the names in
 * ViewStrings.h.
 */
#include "resources/strings/ViewStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// 52917 and 52918 each take a whole number and 52724 a string; 52513 ends in a space, so the
// current link can follow it.
constexpr plat::res::StringEntry kStrings[] = {
    {33163, "Enter Title for View"},
    {33216, "Lock View"},
    {52014, "Movie View"},
    {52015, "Workspace View"},
    {52016, "Graph View"},
    {52019, "HTML View"},
    {52076, "Copy to Clipboard"},
    {52077, "Rich Edit View"},
    {52306, "Create Hyperlink"},
    {52513, "Do you want to replace the current link?\nCurrent link: "},
    {52551, "Are you sure you want to replace the Global Hyperlink\nwith the current pane layout?"},
    {52567, "Not Present"},
    {52568, "Data Files Used:"},
    {52917, "Global hyperlink, ID = %d"},
    {52724, "Do you want to remove the unmapped hyperlink %s?"},
    {52918, "Single pane link, ID = %d"},
    {52924, "No Link Found in Hyperlink Register!"},
    {52927, "Text Field"},
};
}  // namespace

std::span<const plat::res::StringEntry> view_strings() { return kStrings; }

}  // namespace resources
