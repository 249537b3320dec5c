#include "resources/ImportLogDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/MeshStrings.h"

namespace resources {

namespace {

namespace style = plat::res::style;

constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;
constexpr uint32_t kListUseTabStops = 0x80u;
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

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogErrorReport,
     {kDialogStyle, 0, 0, 0, 280, 161, "Error Report", 8, "MS Sans Serif", kErrorReportControls,
      0}},
};

}  // namespace

std::span<const plat::res::DialogResource> import_log_dialogs() { return kDialogs; }

}  // namespace resources
