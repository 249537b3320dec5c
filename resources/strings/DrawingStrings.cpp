/*
 * Supplies the texts of report drawing and of the event bar and time line menus. The rows carry
 * plain numbers, so changing a constant in the header does not move its text: both places must be
 * edited together.
 */
#include "resources/strings/DrawingStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// "<EMPTY>" appears twice, as 52123 for titles and 52132 for axes, so the text alone does not
// identify the id. The closing bracket keeps "<UNIT>" from being a prefix of "<UNIT SYMBOL>".
constexpr plat::res::StringEntry kStrings[] = {
    {33172, "Arrange the graphs of the page in a grid\nThumbnail Layout"},
    {33238, "Edit the page title\nPage Title"},
    {33239, "Edit the key of the page\nKey"},
    {33263, "Restore Layout"},
    {33282, "Show Temporal Params"},
    {33283, "Add Parameter"},
    {33285, "Display Units"},
    {52118, "<CONTEXT>"},
    {52119, "<CYCLE NUMBER>"},
    {52120, "<FILENAME>"},
    {52121, "<FILE DESCRIPTION>"},
    {52122, "<TESSARK DATA FIELD>"},
    {52123, "<EMPTY>"},
    {52132, "<EMPTY>"},
    {52133, "<POSITIVE DESCRIPTOR>"},
    {52134, "<NEGATIVE DESCRIPTOR>"},
    {52135, "<UNIT>"},
    {52136, "<UNIT SYMBOL>"},
    {52146, "<UNIT SYMBOL AND NUMBERS>"},
    {52307, "Zoom"},
    // The event bars' menu and the time line's menu.
    {33070, "Name"},
    {33071, "Color"},
    {33075, "Normalization Scheme"},
    {33081, "Synchronise"},
    {33127, "Nominate (Kinematics)"},
    {33135, "Remove Context"},
    {33154, "Nominate (Kinetics)"},
    {33175, "Single Play"},
    {33176, "Show Frames"},
    {52304, "Replay Loop"},
};
}  // namespace

std::span<const plat::res::StringEntry> drawing_strings() { return kStrings; }

}  // namespace resources
