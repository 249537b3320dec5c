/*
 * Supplies the data-management dialog's frame, its controls and its texts as constant tables. The
 * frame is filled in by a constexpr function and refers to the control array, and two accessors
 * return views of the results. The numbers are written out in the tables, so they must stay equal
 * to the constants in the header.
 */
#include "resources/DataManagerResources.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// The buttons show pictures: the dialog draws them.
constexpr uint32_t kButton =
    style::kChild | style::kVisible | style::kTabStop | style::kOwnerDrawButton;

// The control's class id names it in the template; the dialog makes it itself.
constexpr plat::res::DialogControlEntry kDataManagerControls[] = {
    {"Button", "", 1210, kButton, 2, 3, 12, 12},
    {"Button", "", 1211, kButton, 16, 3, 12, 12},
    {"Button", "", 1212, kButton, 30, 3, 12, 12},
    {"Button", "", 1213, kButton, 44, 3, 12, 12},
    {"Button", "", 1214, kButton, 58, 3, 12, 12},
    {"Button", "", 1215, kButton, 72, 3, 12, 12},
    {"Button", "", 1216, kButton, 86, 3, 12, 12},
    {"Button", "", 1217, kButton, 100, 3, 12, 12},
    {"Button", "", 1218, kButton, 114, 3, 12, 12},
    {"Button", "", 1219, kButton, 128, 3, 12, 12},
    {"Button", "Search", 1220, kButton, 321, 3, 12, 12},
    {"Button", "Archive", 1221, kButton, 335, 3, 12, 12},
    {"{B088774E-7FC6-4E51-AEC6-8828FED6A633}", "", 1170,
     style::kChild | style::kVisible | style::kTabStop, 0, 120, 361, 88},
    {"Static", "", 1209, style::kChild | style::kVisible | style::kStaticLeft, 2, 208, 357, 10},
};

constexpr plat::res::DialogEntry data_manager() {
  plat::res::DialogEntry entry;
  entry.style = style::kPopup | style::kCaption | style::kSysMenu | style::kThickFrame;
  entry.cx = 361;
  entry.cy = 220;
  entry.caption = "Tessark Data Manager";
  entry.controls = kDataManagerControls;
  return entry;
}

// A lookup by kDialogDataManager finds this row only while both say 201.
constexpr plat::res::DialogResource kDialogs[] = {
    {201, data_manager()},
};

// Entries 1220 and 1221 share their numbers with the two captioned buttons. The file filter pairs
// a description with a pattern, split by "|" and closed by "||". "New " keeps its trailing space
// because it is a prefix.
constexpr plat::res::StringEntry kStrings[] = {
    {1220, "Search"},
    {1221, "Archive"},
    {51709, "Template Files (*.tpl)|*.tpl||"},
    {52043, "REPORT"},
    {52074, "Would you like to base the new\nreport on a Valdrin Template?"},
    {52091, "New "},
    {52558, "Could not locate template\n%s\nPlease specify another template."},
};

}  // namespace

std::span<const plat::res::DialogResource> data_manager_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> data_manager_strings() { return kStrings; }

}  // namespace resources
