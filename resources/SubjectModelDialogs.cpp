/*
 * Builds one dialog template from constants at compile time and hands it out as a span over static
 * data, so callers neither free it nor wait for any set-up.
 */
#include "resources/SubjectModelDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/SubjectModelStrings.h"

namespace resources {

namespace {

namespace style = plat::res::style;

constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;

// Both controls end at x 313 (7 + 306 and 263 + 50), which leaves a 7-unit margin in the 320-wide
// dialog.
constexpr plat::res::DialogControlEntry kParseLogControls[] = {
    {"Edit", "", static_cast<int32_t>(ids::kParseLogText),
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kVScroll |
         style::kEditMultiLine | style::kEditAutoVScroll | style::kEditReadOnly,
     7, 7, 306, 140},
    {"Button", "Close", 1,
     style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton, 263, 153, 50, 14},
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogParseLog,
     {kDialogStyle, 0, 0, 0, 320, 174, "Error", 8, "MS Sans Serif", kParseLogControls, 0}},
};

}  // namespace

std::span<const plat::res::DialogResource> subject_model_dialogs() { return kDialogs; }

}  // namespace resources
