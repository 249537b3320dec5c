#include "resources/control/ControlDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace st = plat::res::style;

// The edit keeps Return for new lines, as a value may hold several.
constexpr uint32_t kEditWantReturn = 0x1000u;
constexpr uint32_t kOk = 1;
constexpr uint32_t kCancel = 2;

constexpr plat::res::DialogControlEntry kEnterTextControls[] = {
    {"Edit", "", control_ids::kEnterTextEdit,
     st::kChild | st::kVisible | st::kBorder | st::kTabStop | st::kVScroll | st::kEditMultiLine |
         st::kEditAutoVScroll | kEditWantReturn,
     7, 7, 186, 58},
    {"Button", "OK", kOk, st::kChild | st::kVisible | st::kTabStop | st::kDefPushButton, 89, 72, 50,
     14},
    {"Button", "Cancel", kCancel, st::kChild | st::kVisible | st::kTabStop | st::kPushButton, 143,
     72, 50, 14},
};

constexpr plat::res::DialogResource kDialogs[] = {
    {control_ids::kDialogPropPage,
     {.style = st::kChild | st::kDialogSetFont,
      .cx = 250,
      .cy = 62,
      .caption = "General",
      .controls = {}}},
    {control_ids::kDialogEnterText,
     {.style =
          st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame | st::kDialogSetFont,
      .cx = 200,
      .cy = 93,
      .caption = "Enter text",
      .controls = kEnterTextControls}},
};

}  // namespace

std::span<const plat::res::DialogResource> control_dialogs() { return kDialogs; }

}  // namespace resources
