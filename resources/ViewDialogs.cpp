/*
 * Supplies the template of a small dialog that asks for one line of text, as static data that
 * callers only view.
 */
#include "resources/ViewDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;

// The edit is the first control with a tab stop, so it gets the focus when the dialog opens and
// typing can start at once. Return then presses OK, the default button.
constexpr plat::res::DialogControlEntry kNewHyperlinkControls[] = {
    {"Static", "Please enter hyperlink text:", -1,
     style::kChild | style::kVisible | style::kStaticLeft, 7, 7, 160, 8},
    {"Edit", "", ids::kNewHyperlinkTextControl,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     7, 18, 220, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     123, 40, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     177, 40, 50, 14},
};

// The width follows from the controls: the edit and Cancel both end at 227, plus a 7-unit margin
// gives 234.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogNewHyperlink,
     {kDialogStyle, 0, 0, 0, 234, 61, "New Hyperlink", 8, "MS Sans Serif", kNewHyperlinkControls,
      0}},
};

}  // namespace

std::span<const plat::res::DialogResource> view_dialogs() { return kDialogs; }

}  // namespace resources
