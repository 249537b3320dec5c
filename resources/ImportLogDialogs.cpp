/*
 * Defines two dialog templates as constant tables: a report whose title box and list start empty,
 * and a chooser that offers a list and two ways to finish. Each control array is placed in a
 * dialog resource together with its frame, size and font, and import_log_dialogs returns a view of
 * the table of both.
 */
#include "resources/ImportLogDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/MeshStrings.h"

namespace resources {

namespace {

namespace style = plat::res::style;

constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;
// The Win32 list box style LBS_USETABSTOPS: without it, tab characters in an entry are not
// expanded into columns.
constexpr uint32_t kListUseTabStops = 0x80u;
// LBS_NOSEL: entries can be read and scrolled but not selected.
constexpr uint32_t kListNoSelection = 0x4000u;
constexpr uint32_t kTitle = style::kChild | style::kVisible | style::kBorder |
                            style::kEditAutoHScroll | style::kEditReadOnly;
constexpr uint32_t kList = style::kChild | style::kVisible | style::kBorder | style::kVScroll |
                           style::kTabStop | kListUseTabStops | kListNoSelection;
constexpr uint32_t kOkButton =
    style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton;

constexpr plat::res::DialogControlEntry kErrorReportControls[] = {
    {"Edit", "", ids::kErrorReportTitle, kTitle, 30, 7, 243, 12},
    {"ListBox", "", ids::kErrorReportList, kList, 30, 24, 243, 110},
    {"Button", "OK", 1, kOkButton, 223, 140, 50, 14},
};

// The placeholders an imported trial may fill.
constexpr uint32_t kDestinationList = style::kChild | style::kVisible | style::kBorder |
                                      style::kVScroll | style::kTabStop | style::kListNotify;
constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop;

// Ids 1 and 2 are the standard OK and Cancel ids, so under normal dialog handling Escape and the
// caption's close button send the same command as "Add To End".
constexpr plat::res::DialogControlEntry kDataDestinationControls[] = {
    {"ListBox", "", ids::kDataDestinationList, kDestinationList, 7, 7, 150, 100},
    {"Button", "Apply To Placeholder", 1, kButton | style::kDefPushButton, 164, 7, 80, 14},
    {"Button", "Add To End", 2, kButton | style::kPushButton, 164, 25, 80, 14},
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogErrorReport,
     {kDialogStyle, 0, 0, 0, 280, 161, "Error Report", 8, "MS Sans Serif", kErrorReportControls,
      0}},
    {ids::kDialogDataDestination,
     {kDialogStyle, 0, 0, 0, 251, 114, "Choose Destination for Imported Data", 8, "MS Sans Serif",
      kDataDestinationControls, 0}},
};

}  // namespace

std::span<const plat::res::DialogResource> import_log_dialogs() { return kDialogs; }

}  // namespace resources
