/*
 * Describes one small prompt with a picture, a text and a Cancel button, handed out as a span over
 * a static table.
 */
#include "resources/PaneDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// The picture and the message start empty and are filled at run time through ids 1032 and 1027.
constexpr plat::res::DialogControlEntry kPanePromptControls[] = {
    {"Static", "", 1032, style::kChild | style::kVisible | style::kStaticBitmap, 7, 7, 32, 32},
    {"Static", "", 1027, style::kChild | style::kVisible | style::kStaticLeft, 46, 7, 110, 32},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     56, 44, 50, 14},
};

// Without kSysMenu the caption has no close box.
constexpr plat::res::DialogResource kDialogs[] = {
    {153,
     {style::kPopup | style::kCaption | style::kDialogModalFrame | style::kDialogSetFont, 0, 0, 0,
      164, 64, "Pane", 8, "MS Sans Serif", kPanePromptControls, 0}},
};

}  // namespace

std::span<const plat::res::DialogResource> pane_dialogs() { return kDialogs; }

}  // namespace resources
