/*
 * Supplies the column headings, tab names, prompts and refusals of the preference dialogs from one
 * constant table.
 */
#include "resources/strings/PrefsDialogStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Rows run without a gap from 53220 to 53235 and repeat the header's values as literals, so a new
// text needs the same number in both places. The last text names ";" because that character
// separates the fields of the list file.
constexpr plat::res::StringEntry kStrings[] = {
    {53220, "Error! Illegal range entered!"},
    {53221, "Variables"},
    {53222, "Subject Measurements"},
    {53223, "Variable name"},
    {53224, "Component Description"},
    {53225, "Pos/Neg"},
    {53226, "From"},
    {53227, "To"},
    {53228, "Unit"},
    {53229, "Default Graph Title"},
    {53230, "Name"},
    {53231, "Start Event"},
    {53232, "End Event"},
    {53233, "Next Cycle Name"},
    {53234, "Enter translation:"},
    {53235, "A normalization scheme's name cannot hold \";\".\nPlease choose another name."},
};
}  // namespace

std::span<const plat::res::StringEntry> prefs_dialog_strings() { return kStrings; }

}  // namespace resources
