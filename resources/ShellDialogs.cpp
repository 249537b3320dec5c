#include "resources/ShellDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/ShellStrings.h"

namespace resources {

namespace {

constexpr uint32_t kBarStyle = plat::res::style::kChild | plat::res::style::kDialogControl;

namespace bar_style = plat::res::style;
constexpr uint32_t kBarButton = bar_style::kChild | bar_style::kVisible | bar_style::kTabStop;

// The playback bar: play buttons, steps and events on the left, the time and speed displays,
// and the placeholder 1009 that the time line takes over.
constexpr plat::res::DialogControlEntry kTimeBarControls[] = {
    {"Button", "<", 32780, kBarButton | bar_style::kPushButton, 4, 4, 18, 14},
    {"Button", ">", 32781, kBarButton | bar_style::kDefPushButton, 24, 4, 18, 14},
    {"Button", "|<", 32785, kBarButton | bar_style::kPushButton, 44, 4, 18, 14},
    {"Button", ">|", 32783, kBarButton | bar_style::kPushButton, 64, 4, 18, 14},
    {"Button", "<<", 1002, kBarButton | bar_style::kPushButton, 84, 4, 18, 14},
    {"Button", ">>", 1023, kBarButton | bar_style::kPushButton, 104, 4, 18, 14},
    {"Button", "00:00:00.00", 1001, kBarButton | bar_style::kPushButton, 4, 20, 64, 14},
    {"msctls_trackbar32", "", 1011, bar_style::kChild | bar_style::kVisible | bar_style::kTabStop,
     4, 36, 96, 12},
    {"Static", "1.0", 1013, bar_style::kChild | bar_style::kVisible | bar_style::kStaticLeft, 104,
     38, 20, 10},
    {"Static", "", 1009, bar_style::kChild | bar_style::kStaticLeft, 128, 2, 262, 46},
};

constexpr plat::res::DialogEntry time_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  entry.cx = 394;
  entry.cy = 50;
  entry.controls = kTimeBarControls;
  return entry;
}

constexpr plat::res::DialogEntry data_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  entry.cx = 130;
  entry.cy = 240;
  return entry;
}

namespace style = plat::res::style;

constexpr plat::res::DialogControlEntry kEnterTextControls[] = {
    {"Static", "", ids::kEnterTextPromptControl,
     style::kChild | style::kVisible | style::kStaticLeft, 7, 7, 186, 8},
    {"Edit", "", ids::kEnterTextEditControl,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     7, 18, 186, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     89, 40, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     143, 40, 50, 14},
};

constexpr plat::res::DialogControlEntry kRealTimeAddressControls[] = {
    {"Static", "IP Address:", -1, style::kChild | style::kVisible | style::kStaticLeft, 7, 9, 44,
     8},
    {"Edit", "", ids::kRealTimeAddressEditControl,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     54, 7, 110, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     60, 30, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     114, 30, 50, 14},
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogTimeBar, time_bar()},
    {ids::kDialogDataBar, data_bar()},
    {ids::kDialogEnterText,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 200, 61, "Enter text", 8, "MS Sans Serif", kEnterTextControls, 0}},
    {ids::kDialogRealTimeAddress,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 171, 51, "Set Real Time Engine IP Address", 8, "MS Sans Serif",
      kRealTimeAddressControls, 0}},
};

}  // namespace

std::span<const plat::res::DialogResource> shell_dialogs() { return kDialogs; }

}  // namespace resources
