/*
 * Holds the data bar's messages and its context menus as constant tables built at compile time,
 * and hands out read-only views of them. The menu is one flat list of rows: a pop-up row opens a
 * level, and the rows after it belong to that level until its end row closes it. The top-level
 * pop-ups are told apart by their place, counted from 0, so a pop-up added or removed in the
 * middle shifts the ones behind it. The empty pop-up "4" holds its place for that reason.
 */
#include "resources/DataBarResources.h"

#include "platform/menu/MenuFlags.h"
#include "resources/strings/DataBarStrings.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

// Opens a level and carries no command, hence the 0 in its rows. Each one needs its own
// kTemplateEnd: "Filtered" holds three nested pop-ups, so four end rows close it. One too few
// would pull the next pop-up inside it.
constexpr uint32_t kPopup = plat::menu::kPopup;
// A command row: flags, command id, text, with "&" before the mnemonic letter. An id can recur
// under another text: 33151 is "Replace Link" in pop-up 6 and "Update Slide" in pop-up 8, so a
// change to that command touches both.
constexpr uint32_t kItem = plat::menu::kString;
// Its rows give the flag alone; the id and text stay at their defaults.
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// The ids come from the strings header, so a number is changed there and not here.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kDataBarCannotPaste, "Error! Could not paste."},
    {ids::kDataBarCannotDelete, "Cannot delete data!\nData has dependencies."},
    {ids::kDataBarEnterContextName, "Enter Context Name"},
};

// Pop-ups 3 and 5 are the filtered derivatives of a position or an angle series (the graph
// commands 33097 to 33108); 4 is empty; 2 and 6 are the text views' menus; 7 is the graph page's
// "Labels".
// clang-format off
constexpr plat::res::MenuTemplateEntry kDataBarMenu[] = {
    {kPopup, 0, "ListView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 57634, "&Copy"},
      {kItem, 57637, "&Paste"},
      {kItem, 32845, "&Delete"},
    {kTemplateEnd},
    {kPopup, 0, "TreeView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 57634, "&Copy"},
      {kItem, 57637, "&Paste"},
      {kItem, 57639, "Paste Special"},
      {kItem, 32845, "&Delete"},
      {kSeparator},
      {kItem, 33200, "Update"},
      {kItem, 33227, "Insert DB fields"},
    {kTemplateEnd},
    // The text view's menu outside a link.
    {kPopup, 0, "TextView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 57634, "&Copy"},
      {kItem, 57637, "&Paste"},
      {kItem, 32845, "&Delete"},
      {kSeparator},
      {kItem, 33294, "Paste link"},
    {kTemplateEnd},
    {kPopup, 0, "Filtered"},
      {kPopup, 0, "Positions"},
        {kItem, 33105, "X"},
        {kItem, 33106, "Y"},
        {kItem, 33107, "Z"},
        {kItem, 33108, "Magnitude"},
      {kTemplateEnd},
      {kPopup, 0, "Velocities"},
        {kItem, 33097, "X"},
        {kItem, 33098, "Y"},
        {kItem, 33099, "Z"},
        {kItem, 33100, "Magnitude"},
      {kTemplateEnd},
      {kPopup, 0, "Accelerations"},
        {kItem, 33101, "X"},
        {kItem, 33102, "Y"},
        {kItem, 33103, "Z"},
        {kItem, 33104, "Magnitude"},
      {kTemplateEnd},
    {kTemplateEnd},
    {kPopup, 0, "4"}, {kTemplateEnd},
    {kPopup, 0, "Filtered"},
      {kPopup, 0, "Angles"},
        {kItem, 33105, "1"},
        {kItem, 33106, "2"},
        {kItem, 33107, "3"},
        {kItem, 33108, "Magnitude"},
      {kTemplateEnd},
      {kPopup, 0, "Angular Velocities"},
        {kItem, 33097, "1"},
        {kItem, 33098, "2"},
        {kItem, 33099, "3"},
        {kItem, 33100, "Magnitude"},
      {kTemplateEnd},
      {kPopup, 0, "Angular Accelerations"},
        {kItem, 33101, "1"},
        {kItem, 33102, "2"},
        {kItem, 33103, "3"},
        {kItem, 33104, "Magnitude"},
      {kTemplateEnd},
    {kTemplateEnd},
    // The text views' menu on a link or a text field.
    {kPopup, 0, "TextView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 33152, "Copy Link"},
      {kItem, 57637, "&Paste"},
      {kItem, 32845, "&Delete"},
      {kSeparator},
      {kItem, 33151, "Replace Link"},
      {kItem, 33337, "Link Sets Time"},
      {kItem, 33063, "Properties"},
      {kItem, 33237, "Export Options..."},
    {kTemplateEnd},
    // The label commands of a graph page: its title and key, and the active graph's labels.
    {kPopup, 0, "Labels"},
      {kItem, 33238, "Page Title"},
      {kItem, 33239, "Key"},
      {kSeparator},
      {kItem, 33240, "Graph Title"},
      {kItem, 33241, "Graph Axis"},
      {kItem, 33242, "Bottom Label"},
    {kTemplateEnd},
    {kPopup, 0, "Presentation"},
      {kItem, 33264, "Activate"},
      {kSeparator},
      {kItem, 33265, "Copy"},
      {kItem, 33267, "Paste"},
      {kItem, 33266, "Delete"},
      {kSeparator},
      {kItem, 33151, "Update Slide"},
      {kItem, 33337, "Slide Sets Time"},
    {kTemplateEnd},
    {kPopup, 0, "Link"},
      {kItem, 33291, "Locate"},
      {kItem, 33292, "Activate"},
      {kSeparator},
      {kItem, 33293, "Copy link"},
      {kItem, 33294, "Paste link"},
      {kItem, 33295, "Delete link"},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kDataBarMenu, kDataBarMenu}};

}  // namespace

// The span points at the constant table, which lives as long as the program; the caller frees
// nothing.
std::span<const plat::res::StringEntry> data_bar_strings() { return kStrings; }
// One menu resource only: the context menus are the pop-ups inside it, not menus of their own.
std::span<const plat::res::MenuResource> data_bar_menus() { return kMenus; }

}  // namespace resources
