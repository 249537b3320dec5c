#include "resources/GraphMenus.h"

#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// Menu 142: the pop-ups the visuals put into a pane's context menu, at the positions named in
// GraphStrings.h (the positions are fixed: callers name a pop-up by its place). Positions that no
// caller names hold pop-ups of their own visuals' items.
// clang-format off
constexpr plat::res::MenuTemplateEntry kGraphContextMenu[] = {
    {kPopup, 0, "Ruler"},
      {kItem, 32800, "Zoom In"},
      {kItem, 32801, "Zoom Out"},
      {kItem, 32802, "Full Range"},
      {kItem, 33392, "Normalized"},
      {kSeparator},
      {kItem, 33003, "Axis Properties..."},
      {kSeparator},
      {kItem, 32846, "Set Replay Loop"},
      {kItem, 32849, "Stick to Replay Loop"},
    {kTemplateEnd},
    {kPopup, 0, "Trace"},
      {kItem, 32792, "Expand"},
      {kItem, 32855, "Choose Context"},
      {kItem, 33064, "Context Setting"},
      {kItem, 33224, "Context Appearance"},
      {kSeparator},
      {kItem, 33192, "Use All Kinematic Cycles"},
      {kItem, 33193, "Use Only Kinetic Cycles"},
      {kSeparator},
      {kItem, 32793, "Add Numeric Label"},
      {kItem, 32814, "Add Key Label"},
      {kItem, 32834, "Add Text Label"},
      {kSeparator},
      {kItem, 32833, "Appearance..."},
      {kItem, 32795, "Shade Stdev Area"},
      {kItem, 33109, "Apply filter twice"},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kSeparator},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Traces"},
      {kItem, 32833, "Appearance..."},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Ruler2"},
      {kItem, 32802, "Full Size"},
    {kTemplateEnd},
    {kPopup, 0, "Grid"},
      {kItem, 32787, "No Grid"},
      {kItem, 32789, "Coarse Grid"},
      {kItem, 32788, "Fine Grid"},
    {kTemplateEnd},
    // 5: a cycle of an event bar.
    {kPopup, 0, "Range"},
      {kItem, 33070, "Name"},
      {kItem, 33071, "Color"},
      {kItem, 33127, "Nominate (Kinematics)"},
      {kItem, 33154, "Nominate (Kinetics)"},
    {kTemplateEnd},
    // 6, 7: a selected visual of the workspace, a force plate.
    {kPopup, 0, "Object"},
      {kItem, 32796, "Color..."},
      {kItem, 33076, "Context Color"},
      {kItem, 33215, "Variable Color"},
      {kItem, 32835, "Appearence Settings..."},
      {kSeparator},
      {kItem, 33087, "Wireframe"},
      {kItem, 33088, "Points"},
      {kItem, 33085, "Flat"},
      {kItem, 33086, "Gouraud"},
      {kSeparator},
      {kItem, 33038, "Trace"},
      {kItem, 33021, "Show Trajectory"},
      {kItem, 33228, "Show Axes"},
      {kItem, 33359, "Show Center of Mass"},
      {kItem, 33217, "Recenter"},
      {kSeparator},
      {kItem, 33000, "Attach Camera"},
      {kItem, 33001, "Detach Camera"},
      {kItem, 33027, "Track Segment"},
      {kItem, 33006, "Information"},
      {kSeparator},
      {kItem, 32797, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Forceplate"},
      {kItem, 32804, "Butterfly"},
      {kItem, 32805, "Force Vector"},
      {kItem, 33153, "Set Scale Factor"},
    {kTemplateEnd},
    // 8: a selected trace label.
    {kPopup, 0, "Label"},
      {kItem, 32811, "Stick"},
      {kItem, 32812, "Detach"},
      {kItem, 32813, "Delete"},
      {kItem, 32815, "Show Units"},
    {kTemplateEnd},
    // 9: a display set of the workspace.
    {kPopup, 0, "Display Set"},
      {kItem, 32819, "Color..."},
      {kItem, 33083, "Context Colour"},
      {kItem, 32820, "Appearence Settings..."},
      {kItem, 33358, "Show Center of Mass"},
      {kItem, 32821, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    // 12: the workspace view's own items.
    {kPopup, 0, "Workspace"},
      {kItem, 65535, "Hide Objects"},
    {kTemplateEnd},
    // 13: the overlay drawn over the workspace.
    {kPopup, 0, "Overlay"},
      {kItem, 33058, "Pen Width"},
      {kItem, 33059, "Pen Color"},
      {kSeparator},
      {kItem, 33060, "Calc Angles"},
      {kItem, 33061, "Cycle Colours"},
      {kItem, 33056, "Clear"},
      {kItem, 33057, "Exit"},
    {kTemplateEnd},
    // 14: the display modes of an event context's traces.
    {kPopup, 0, "Context"},
      {kItem, 33065, "Current"},
      {kItem, 33066, "All Overlaid"},
      {kItem, 33067, "Average"},
      {kItem, 33223, "Side By Side"},
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    // 16, 17: a selected live trace, and several.
    {kPopup, 0, "Real Time Trace"},
      {kItem, 33189, "Add Down Trigger"},
      {kItem, 33190, "Add Up Trigger"},
      {kItem, 33191, "Select Trigger"},
      {kSeparator},
      {kItem, 33367, "Flip"},
      {kItem, 32833, "Appearance..."},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kSeparator},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Real Time Traces"},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    // 18: a selected single-value cursor.
    {kPopup, 0, "Cursor"},
      {kItem, 33204, "Remove"},
      {kItem, 33006, "Information"},
      {kItem, 33212, "Appearance"},
      {kItem, 33213, "Show Stdev"},
      {kSeparator},
      {kItem, 33205, "Alignment: Top"},
      {kItem, 33207, "Alignment: Bottom"},
      {kItem, 33209, "Alignment: Full Span"},
      {kSeparator},
      {kItem, 33210, "Size: Increase"},
      {kItem, 33211, "Size: Decrease"},
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    {kPopup, 0, ""},  // a place no caller names
    {kTemplateEnd},
    // 22, 23: the title of a muscle's "Add" pop-up, and the pop-up itself.
    {kPopup, 0, "Add"},
    {kTemplateEnd},
    {kPopup, 0, "Add"},
      {kItem, 33307, "Muscle"},
      {kItem, 33308, "Wrap Object"},
    {kTemplateEnd},
    // 24: a subject's synchronisation.
    {kPopup, 0, "Synchronisation"},
      {kItem, 33365, "Context"},
      {kItem, 33246, "Synchronise"},
      {kItem, 33247, "Unsynchronise"},
    {kTemplateEnd},
    // 25: the Euler orders of the angles between two segments.
    {kPopup, 0, "Show Angles"},
      {kItem, 33368, "XYZ"},
      {kItem, 33369, "XZY"},
      {kItem, 33371, "YXZ"},
      {kItem, 33370, "YZX"},
      {kItem, 33372, "ZXY"},
      {kItem, 33373, "ZYX"},
    {kTemplateEnd},
};

// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kGraphContextMenu, kGraphContextMenu}};

constexpr plat::res::StringEntry kStrings[] = {
    {32861, "Delete Tab"},
    {33120, "Hide Selection Bar"},
    {33121, "&Normalize Graph\tSPACE"},
    {52100, "red"},
    {52101, "green"},
    {52102, "blue"},
    {52103, "yellow"},
    {52104, "magenta"},
    {52105, "cyan"},
    {52106, "dark red"},
    {52107, "dark green"},
    {52108, "dark blue"},
    {52109, "dark yellow"},
    {52110, "dark magenta"},
    {52111, "dark cyan"},
    {52112, "current color"},
    {52113, "black"},
    {52130, "Label Text:"},
    {52137, "<QUANTITY AND UNIT>"},
    {52138, "Top String:"},
    {52139, "Middle String:"},
    {52140, "Bottom String:"},
    {52141, "Label:"},
    {52142, "Error! Illegal range entered!"},
    {52150, "Solid"},
    {52151, "Dashed"},
    {52152, "Dotted"},
    {52153, "Dash - dot"},
    {52154, "Dash - dot - dot"},
    {52501, "Enter Label Text"},
    {52511, "Multiple picking: no info available"},
    {52904, "Trace name"},
};

namespace style = plat::res::style;
constexpr uint32_t kControl = style::kChild | style::kVisible;
// A button whose caption breaks into lines.
constexpr uint32_t kMultiLineCaption = 0x2000u;

// The colour and pen-style pickers: drop-down lists whose items the dialog draws (fixed height,
// the texts kept).
constexpr uint32_t kOwnerDrawFixed = 0x0010u;
constexpr uint32_t kHasStrings = 0x0200u;
constexpr uint32_t kPickerList = style::kComboDropDownList | kOwnerDrawFixed | kHasStrings;

// Dialog 151 "Trace Appearance": a normalisation scheme, or a colour and a pen style chosen by
// hand, and the criteria of "Apply to Matching Traces".
constexpr plat::res::DialogControlEntry kTraceAppearanceControls[] = {
    {"ComboBox", "", 1375, kControl | style::kTabStop | style::kComboDropDownList | style::kVScroll,
     14, 19, 156, 80},
    {"Static", "Choose &Color:", -1, kControl | style::kStaticLeft, 14, 56, 60, 8},
    {"ComboBox", "", 1024, kControl | style::kTabStop | kPickerList | style::kVScroll, 76, 54, 60,
     100},
    {"Button", "&Palette", 1201, kControl | style::kTabStop | style::kPushButton, 140, 54, 32, 14},
    {"Static", "Choose &Pen Style:", -1, kControl | style::kStaticLeft, 14, 82, 60, 8},
    {"ComboBox", "", 1025, kControl | style::kTabStop | kPickerList | style::kVScroll, 76, 80, 96,
     80},
    {"Button", "&Folder name", 1409, kControl | style::kTabStop | style::kAutoCheckBox, 14, 128, 60,
     10},
    {"Edit", "", 1460, kControl | style::kBorder | style::kTabStop, 76, 127, 96, 12},
    {"Button", "&Description", 1410, kControl | style::kTabStop | style::kAutoCheckBox, 14, 146, 60,
     10},
    {"Edit", "", 1027, kControl | style::kBorder | style::kTabStop, 76, 145, 96, 12},
    {"Button", "Con&text", 1411, kControl | style::kTabStop | style::kAutoCheckBox, 14, 164, 60,
     10},
    {"Edit", "", 1028, kControl | style::kBorder | style::kTabStop, 76, 163, 96, 12},
    {"Button", "&OK", 1, kControl | style::kTabStop | style::kDefPushButton, 68, 192, 50, 14},
    {"Button", "&Cancel", 2, kControl | style::kTabStop | style::kPushButton, 127, 192, 50, 14},
    // The group boxes come last, below the controls they frame, so that they leave those
    // controls' pictures and clicks to them.
    {"Button", "Select &Normalization Scheme", -1, kControl | style::kGroupBox, 7, 7, 170, 32},
    {"Button", "Select Manually", -1, kControl | style::kGroupBox, 7, 43, 170, 68},
    {"Button", "Apply to Matching Traces", -1, kControl | style::kGroupBox, 7, 115, 170, 70},
};

// Dialog 230 "Label Area Properties": the font, its colour and up to three label strings.
constexpr plat::res::DialogControlEntry kLabelAreaControls[] = {
    {"Static", "Font Type:", -1, kControl | style::kStaticLeft, 7, 9, 50, 8},
    {"ComboBox", "", 1241, kControl | style::kTabStop | style::kComboDropDown | style::kVScroll, 60,
     7, 120, 80},
    {"Static", "Font Size (pt):", -1, kControl | style::kStaticLeft, 7, 27, 50, 8},
    {"Edit", "", 1014, kControl | style::kBorder | style::kTabStop, 60, 25, 30, 12},
    {"Static", "Font Color:", -1, kControl | style::kStaticLeft, 100, 27, 40, 8},
    {"Button", "", 1255, kControl | style::kTabStop | style::kPushButton, 142, 25, 38, 12},
    {"Button", "Display text vertically", 1243, kControl | style::kTabStop | style::kAutoCheckBox,
     7, 43, 120, 10},
    {"Static", "", 1249, kControl | style::kStaticLeft, 7, 61, 50, 8},
    {"ComboBox", "", 1252, kControl | style::kTabStop | style::kComboDropDown | style::kVScroll, 60,
     59, 120, 80},
    {"Static", "", 1250, kControl | style::kStaticLeft, 7, 79, 50, 8},
    {"ComboBox", "", 1253, kControl | style::kTabStop | style::kComboDropDown | style::kVScroll, 60,
     77, 120, 80},
    {"Static", "", 1251, kControl | style::kStaticLeft, 7, 97, 50, 8},
    {"ComboBox", "", 1254, kControl | style::kTabStop | style::kComboDropDown | style::kVScroll, 60,
     95, 120, 80},
    {"Button", "Save as Defaults", 1244, kControl | style::kTabStop | style::kAutoCheckBox, 7, 115,
     120, 10},
    // Its caption takes two lines.
    {"Button", "Apply Font (and Grid if applicable) Settings to Whole Page", 1245,
     kControl | style::kTabStop | style::kAutoCheckBox | kMultiLineCaption, 7, 127, 176, 18},
    {"Button", "Apply Label Strings to whole page", 1246,
     kControl | style::kTabStop | style::kAutoCheckBox, 7, 147, 176, 10},
    {"Button", "Set Grid Properties", 1258, kControl | style::kTabStop | style::kPushButton, 7, 163,
     70, 14},
    {"Button", "OK", 1, kControl | style::kTabStop | style::kDefPushButton, 80, 183, 50, 14},
    {"Button", "Cancel", 2, kControl | style::kTabStop | style::kPushButton, 134, 183, 50, 14},
};

// Dialog 175 "Axis Properties": the limits of an axis range.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogLabelArea,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 190, 204, "Label Area Properties", 8, "MS Sans Serif", kLabelAreaControls, 0}},
    {ids::kDialogTraceAppearance,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 184, 212, "Trace Appearance", 8, "MS Sans Serif", kTraceAppearanceControls, 0}},
};

}  // namespace

std::span<const plat::res::MenuResource> graph_menus() { return kMenus; }
std::span<const plat::res::DialogResource> graph_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> graph_strings() { return kStrings; }

}  // namespace resources
