#include "resources/GraphPageDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/DialogMakers.h"

namespace resources {

namespace {

namespace style = plat::res::style;
using dialog::Cancel;
using dialog::EditBox;
using dialog::kShown;
using dialog::Label;
using dialog::Modal;
using dialog::Ok;
using dialog::Push;

// "Grid Settings": the spacing and mark size of a graph's grid and its three colours (colour
// buttons whose text is the colour as a number).
constexpr plat::res::DialogControlEntry kGridSettingsControls[] = {
    Label("Grid Spacing (default = 0):", 7, 9, 100),
    EditBox(1265, 110, 7, 50),
    Label("Mark Size (pixels):", 7, 27, 100),
    EditBox(1266, 110, 25, 50),
    Label("Primary Grid Color:", 7, 45, 100),
    Push(1264, "", 110, 43, 50),
    Label("Secondary Grid Color:", 7, 63, 100),
    Push(1256, "", 110, 61, 50),
    Label("Background Color", 7, 81, 100),
    Push(1257, "", 110, 79, 50),
    Ok(56, 102),
    Cancel(110, 102),
};

// "Thumbnail Layout": the grid of the page, its margins and label spaces (the automatic sizes
// shown beside them), the boundary thickness and the fixed aspect ratio.
constexpr plat::res::DialogControlEntry kThumbnailLayoutControls[] = {
    Label("Number of Columns:", 7, 9, 90),
    EditBox(1278, 100, 7, 40),
    Label("Number of Rows:", 7, 25, 90),
    EditBox(1279, 100, 23, 40),
    Label("(zero for automatic)", 146, 17, 80),
    Label("Top and Bottom Margin:", 7, 45, 90),
    EditBox(1268, 100, 43, 40),
    Label("Left and Right Margin:", 7, 61, 90),
    EditBox(1269, 100, 59, 40),
    Label("Top Label Space:", 7, 81, 90),
    EditBox(1271, 100, 79, 40),
    Label("", 146, 81, 60, 1275),
    Label("Side Label Space:", 7, 97, 90),
    EditBox(1273, 100, 95, 40),
    Label("", 146, 97, 60, 1276),
    Label("Bottom Label Space:", 7, 113, 90),
    EditBox(1274, 100, 111, 40),
    Label("", 146, 113, 60, 1277),
    Label("Boundary Rectangle Thickness", 7, 133, 90),
    EditBox(1297, 100, 131, 40),
    {"Button", "Use Fixed Aspect Ratio:", 1299, kShown | style::kTabStop | style::kAutoCheckBox, 7,
     151, 90, 10},
    EditBox(1300, 100, 149, 40),
    Ok(100, 172),
    Cancel(156, 172),
};

// "Format Cycle Number String": the texts before and between the cycle number and the count,
// with an example.
constexpr plat::res::DialogControlEntry kCycleFormatControls[] = {
    Label("Front String:", 7, 9, 60),
    EditBox(1280, 70, 7, 100),
    Label("Middle String:", 7, 27, 60),
    EditBox(1281, 70, 25, 100),
    Label("Example:", 7, 47, 60),
    Label("", 70, 47, 100, 1282),
    Ok(66, 66),
    Cancel(120, 66),
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogGridSettings, Modal("Grid Settings", 168, 123, kGridSettingsControls)},
    {ids::kDialogThumbnailLayout, Modal("Thumbnail Layout", 234, 193, kThumbnailLayoutControls)},
    {ids::kDialogCycleFormat, Modal("Format Cycle Number String", 178, 87, kCycleFormatControls)},
};

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kTitleTextCaption, "Title Text:"},
    {ids::kInBracketsCaption, "In Brackets:"},
    {ids::kFirstStringCaption, "First String:"},
    {ids::kSecondStringCaption, "Second String:"},
    {ids::kKeyPropertiesTitle, "Thumbnail Key Properties"},
    {ids::kBottomLabelCaption, "Bottom Label:"},
    {ids::kSecondBottomLabelCaption, "2nd Bottom Label:"},
    {ids::kTickMarkValues, "<TICK MARK VALUES>"},
    {ids::kTickMarkValuesAndUnit, "<TICK MARK VALUES + UNIT>"},
    {ids::kNumberOutsideRange, "Enter a number between %s and %s."},
    {ids::kIntegerOutsideRange, "Enter an integer between %s and %s."},
    {ids::kTickSpacingPrompt, "Please specify spacing (ZERO for no marks)"},
};

}  // namespace

std::span<const plat::res::DialogResource> graph_page_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> graph_page_strings() { return kStrings; }

}  // namespace resources
