/*
 * Describes four modal dialogs and the messages that go with them as constant tables. Small
 * constexpr makers turn an id, a text and a position into a control row with the styles its window
 * class needs; the rows form one array per dialog, and Modal() wraps each array in a frame. The
 * accessors at the end return views of the finished tables. Nothing here creates a window or
 * handles input: control ids are the only link to the code that runs a dialog, so renumbering a
 * control means changing that code too.
 */
#include "resources/DataDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// A control lacking the child style could not sit inside the dialog, and one lacking the visible
// style would not appear.
constexpr uint32_t kShown = style::kChild | style::kVisible;
// Lets the user pick several rows with Shift and Ctrl. The low style bits are read per window
// class, so this value means something only on a list box.
constexpr uint32_t kListExtendedSel = 0x800u;
// Three tree-view bits in one value (1 + 2 + 4): expand buttons, lines between items, and lines at
// the root.
constexpr uint32_t kTreeLinesAndButtons = 0x0007u;

// The id -1 marks a control that no code addresses, so labels can share it. The default height
// fits one line; text that wraps needs more, as the 16 for the two-line hint in "Add Tessark
// Rule".
constexpr plat::res::DialogControlEntry Label(const char* text, int16_t x, int16_t y, int16_t cx,
                                              int16_t cy = 8) {
  return {"Static", text, -1, kShown | style::kStaticLeft, x, y, cx, cy};
}
// Auto-scroll lets the text grow past the box's width; without it typing stops at the right edge.
// The box is 12 high and a label 8, so a label placed 2 lower is centred beside it (edit at y 7,
// label at y 9).
constexpr plat::res::DialogControlEntry EditBox(int32_t id, int16_t x, int16_t y, int16_t cx) {
  return {"Edit", "", id, kShown | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
          x,      y,  cx, 12};
}
// The box toggles itself when clicked. At 10 high, rows 12 apart leave a gap of 2: box 1183 is the
// fourth from y 136, so it sits at 136 + 3 * 12 = 172.
constexpr plat::res::DialogControlEntry Check(int32_t id, const char* text, int16_t x, int16_t y,
                                              int16_t cx = 120) {
  return {"Button", text, id, kShown | style::kTabStop | style::kAutoCheckBox, x, y, cx, 10};
}
// `extra` follows the width, so a caller that wants another button kind must spell out the width
// as well; a style passed fifth would be taken as the width.
constexpr plat::res::DialogControlEntry Push(int32_t id, const char* text, int16_t x, int16_t y,
                                             int16_t cx = 50, uint32_t extra = style::kPushButton) {
  return {"Button", text, id, kShown | style::kTabStop | extra, x, y, cx, 14};
}
// The notify style makes the list report selection changes and double-clicks to the dialog;
// without it the dialog would hear nothing of them.
constexpr plat::res::DialogControlEntry ListBox(int32_t id, int16_t x, int16_t y, int16_t cx,
                                                int16_t cy) {
  return {"ListBox",
          "",
          id,
          kShown | style::kBorder | style::kTabStop | style::kVScroll | style::kListNotify |
              kListExtendedSel,
          x,
          y,
          cx,
          cy};
}
// Id 1 is the standard OK id, and the default style makes Enter press this button.
constexpr plat::res::DialogControlEntry OkButton(int16_t x, int16_t y) {
  return Push(1, "OK", x, y, 50, style::kDefPushButton);
}
// Id 2 is the standard Cancel id, which the Escape key also sends.
constexpr plat::res::DialogControlEntry CancelButton(int16_t x, int16_t y) {
  return Push(2, "Cancel", x, y);
}

// --- "Average Data": the trials available and those in the chosen average node, the node, and
// the switches of the averaging. The kinds' boxes carry the ids 1180 to 1186.
constexpr plat::res::DialogControlEntry kAverageDataControls[] = {
    Label("Available for averaging:", 7, 7, 120),
    ListBox(1154, 7, 18, 120, 110),
    Push(1156, "->", 133, 50, 24),
    Push(1157, "<-", 133, 70, 24),
    Label("Select Average Node:", 163, 7, 120),
    {"ComboBox", "", 1150, kShown | style::kTabStop | style::kVScroll | style::kComboDropDownList,
     163, 18, 120, 80},
    Push(1151, "&Create", 287, 17, 40),
    Label("Currently in selected average node:", 163, 36, 160),
    ListBox(1155, 163, 47, 164, 81),
    Check(1180, "Average Angles", 7, 136),
    Check(1181, "Average Forces", 7, 148),
    Check(1182, "Average Moments", 7, 160),
    Check(1183, "Average Powers", 7, 172),
    Check(1184, "Average Scalars", 7, 184),
    Check(1185, "Average Analog Data", 7, 196),
    Check(1186, "Average Temporal Parameters", 7, 208),
    Check(1090, "Average Data Across Contexts", 163, 136, 164),
    Check(1189, "Use Average of Nominated Cycles", 163, 148, 164),
    Label("Number of Sample Points:", 163, 164, 90),
    EditBox(1092, 257, 162, 40),
    OkButton(221, 222),
    CancelButton(277, 222),
};

// --- "Select field from": the discrete-data fields of a node and its ancestors.
constexpr plat::res::DialogControlEntry kDiscreteDataFieldControls[] = {
    {"SysTreeView32", "", 1039, kShown | style::kBorder | style::kTabStop | kTreeLinesAndButtons, 7,
     7, 186, 150},
    OkButton(87, 163),
    CancelButton(143, 163),
};

// --- "Paste to New Data Object": the new time series' name, time range and unit.
constexpr plat::res::DialogControlEntry kNewDataObjectControls[] = {
    Label("Name:", 7, 9, 60),
    EditBox(1233, 70, 7, 120),
    Label("Start time (s):", 7, 25, 60),
    EditBox(1234, 70, 23, 60),
    Label("Stop time (s):", 7, 41, 60),
    EditBox(1235, 70, 39, 60),
    Label("Unit:", 7, 57, 60),
    EditBox(1076, 70, 55, 60),
    OkButton(84, 76),
    CancelButton(140, 76),
};

// --- "Add Tessark Rule": a discrete-data field and the value a trial must have there.
constexpr plat::res::DialogControlEntry kTessarkRuleControls[] = {
    Label("Select Tessark Field", 7, 9, 80),
    EditBox(1344, 90, 7, 130),
    Label("Required value", 7, 25, 80),
    EditBox(1343, 90, 23, 130),
    Label("A range of permitted values is entered as a list separated with ';'.", 7, 42, 213, 16),
    OkButton(114, 62),
    CancelButton(170, 62),
};

// The set-font flag announces that the template names a font, so it belongs together with the size
// and face that Modal() fills in.
constexpr uint32_t kModalStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                 style::kDialogModalFrame | style::kDialogSetFont;

// The size is the client area in dialog units, which scale with the font named here. `controls` is
// only viewed, not copied, so the array must have static storage.
constexpr plat::res::DialogEntry Modal(const char* caption, int16_t cx, int16_t cy,
                                       std::span<const plat::res::DialogControlEntry> controls) {
  return {kModalStyle, 0, 0, 0, cx, cy, caption, 8, "MS Sans Serif", controls, 0};
}

// Sizes follow from the button row plus a margin of 7. In "Average Data", Cancel ends at 277 + 50
// = 327 and 222 + 14 = 236, giving 334 by 243. Moving the buttons means changing the size here.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogAverageData, Modal("Average Data", 334, 243, kAverageDataControls)},
    {ids::kDialogDiscreteDataField,
     Modal("Select field from", 200, 184, kDiscreteDataFieldControls)},
    {ids::kDialogNewDataObject, Modal("Paste to New Data Object", 197, 97, kNewDataObjectControls)},
    {ids::kDialogTessarkRule, Modal("Add Tessark Rule", 227, 83, kTessarkRuleControls)},
};

// The numbers repeat the constants in the header and must be changed in both places. The rows are
// not sorted by id. Texts with %s take exactly one string argument, so 53981 with "Walk 1" reads
// "Averaging Walk 1..."; a translation or edit must keep that placeholder.
constexpr plat::res::StringEntry kStrings[] = {
    {51443, "Not enough data to do averaging!\nPlease import more data."},
    {51446, "Please select at least two files for averaging!"},
    {52542, "Enter Average Node Name"},
    {52543, "Name exists! Please enter unique name."},
    {52544, "No selected average node!"},
    {52090,
     "Cannot change the contents of the average node\nbecause one or more of the source\nfiles "
     "are not available."},
    {52545, "Could not remove the file %s\nfrom the average pool!"},
    {53981, "Averaging %s..."},
    {33144, "Enter Web Page URL"},
    {51434, "Error! The following nodes MUST be placeholders in a template:"},
    {52718, "Enter the required value for the %s Tessark field."},
    {52720, "A placeholder with the name '%s' already exists."},
    {52721, "Placeholder name cannot be empty."},
    {52722, "Edit Tessark Field"},
    {52719, "The Tessark field and value must both be specified."},
};

}  // namespace

std::span<const plat::res::DialogResource> data_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> data_dialog_strings() { return kStrings; }

}  // namespace resources
