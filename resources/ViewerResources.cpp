#include "resources/ViewerResources.h"

#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"
#include "resources/strings/ViewerStrings.h"

namespace resources {

namespace {

namespace style = plat::res::style;
using plat::res::kAccelAlt;
using plat::res::kAccelControl;
using plat::res::kAccelShift;
using plat::res::kAccelVirtualKey;
using plat::res::kTemplateEnd;

// A list box keeps the height it is given, not a whole number of rows.
constexpr uint32_t kListNoIntegralHeight = 0x100u;

constexpr plat::res::DialogControlEntry kOpenReportControls[] = {
    {"ListBox", "", ids::kOpenReportList,
     style::kChild | style::kVisible | style::kTabStop | style::kBorder | style::kVScroll |
         style::kListNotify | style::kListSort | kListNoIntegralHeight,
     7, 7, 173, 62},
    {"Button", "Open", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     130, 74, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     7, 74, 50, 14},
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogOpenReport,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 187, 95, "Open Report", 8, "MS Sans Serif", kOpenReportControls, 0}},
};

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

constexpr plat::res::MenuTemplateEntry kViewerMenu[] = {
    {kPopup, 0, "&File"},
    {kItem, 57601, "&Open...\tCtrl+O"},
    {kSeparator},
    {kPopup, 0, "Real Time"},
    {kItem, 33181, "Connect"},
    {kItem, 33182, "IP Address"},
    {kItem, 33183, "Frequency"},
    {kTemplateEnd},
    {kSeparator},
    {kItem, 32856, "Preferences..."},
    {kItem, 33002, "Variable Ranges..."},
    {kSeparator},
    {kItem | plat::menu::kGrayed, 57616, "Recent File"},
    {kSeparator},
    {kItem, 57665, "E&xit"},
    {kTemplateEnd},
    {kPopup, 0, "&View"},
    {kItem, 33010, "Title Bar\tF5"},
    {kItem | plat::menu::kChecked, 33011, "Menu Bar\tF6"},
    {kItem, 32839, "Time Bar\tF8"},
    {kItem, 32838, "Data Bar\tF7"},
    {kItem, 59392, "&Toolbar\tF10"},
    {kItem, 59393, "&Status Bar\tF11"},
    {kSeparator},
    {kItem, 33168, "Toggle All\tCtrl-F5"},
    {kSeparator},
    {kItem, 33014, "Presentation..."},
    {kTemplateEnd},
    {kPopup, 0, "&Panes"},
    {kItem, 32777, "Remove..."},
    {kItem, 32775, "Move..."},
    {kSeparator},
    {kItem, 36600, "<No Panes>"},
    {kTemplateEnd},
    // The focused view's own pop-up (the text pane's formatting among them); the main frame
    // gives it the view's title and items.
    {kPopup, 0, "&Graph View"},
    {kTemplateEnd},
    {kPopup, 0, "&Help"},
    {kItem, 57664, "&About..."},
    {kTemplateEnd},
};

constexpr plat::res::MenuResource kMenus[] = {{ids::kViewerTemplate, kViewerMenu}};

constexpr uint8_t kKey = kAccelVirtualKey;

// F7 shows and hides the data bar and F8 the time bar, as in the authoring program. Space is the
// graph and workspace panes' own key (see ViewMenus.h): here it would take a typed space from
// every text box of the frame.
constexpr plat::res::AcceleratorEntry kViewerAccelerators[] = {
    {kKey | kAccelAlt, 'A', 33000},
    {kKey | kAccelAlt, 'D', 33001},
    {kKey | kAccelControl, 'O', 57601},
    {kKey | kAccelAlt, 'P', 33023},
    {kKey | kAccelAlt, 'T', 33030},
    {kKey, 0x28, 32780},  // Down
    {kKey, 0x79, 59392},
    {kKey, 0x7A, 59393},  // F10, F11
    {kKey, 0x72, 32779},
    {kKey, 0x73, 32778},  // F3, F4
    {kKey, 0x74, 33010},
    {kKey | kAccelControl, 0x74, 33168},  // F5
    {kKey, 0x75, 33011},
    {kKey | kAccelShift, 0x75, 57681},  // F6
    {kKey, 0x76, 32838},
    {kKey, 0x77, 32839},  // F7, F8
    {kKey, 0x25, 32785},
    {kKey | kAccelControl, 0x25, 33008},  // Left
    {kKey | kAccelShift, 0x25, 1002},
    {kKey, 0x22, 32778},  // Page Down
    {kKey, 0x21, 32779},
    {kKey, 0x27, 32783},  // Page Up, Right
    {kKey | kAccelControl, 0x27, 33007},
    {kKey | kAccelShift, 0x27, 1023},
    {kKey, 0x26, 32781},  // Up
    {kKey | kAccelAlt, 'X', 33024},
    {kKey | kAccelAlt, 'Y', 33025},
    {kKey | kAccelAlt, 'Z', 33026},
};

constexpr plat::res::AcceleratorResource kAccelerators[] = {
    {ids::kViewerTemplate, kViewerAccelerators}};

}  // namespace

std::span<const plat::res::DialogResource> viewer_dialogs() { return kDialogs; }
std::span<const plat::res::MenuResource> viewer_menus() { return kMenus; }
std::span<const plat::res::AcceleratorResource> viewer_accelerators() { return kAccelerators; }

}  // namespace resources
