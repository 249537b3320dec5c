/*
 * Lays out the preferences pages and a set of related modal dialogs as tables built at compile
 * time. Small helpers turn an id, a text and a position into one control entry with the style bits
 * filled in, and the control arrays are lists of such calls. Page and Modal then wrap an array in
 * a frame with caption, size and font, and kDialogs files each result under its dialog id for
 * prefs_dialogs to hand out. The order inside an array matters: it sets the Tab order, which
 * control a label's shortcut letter reaches, and how overlapping controls are stacked.
 */
#include "resources/PrefsDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// Part of every control here: a child without kVisible would be created hidden and stay so until
// code showed it.
constexpr uint32_t kShown = style::kChild | style::kVisible;
// Lets a button caption break into lines. The Browse button 1053 depends on it: it is 34 units
// wide and 117 tall beside nine edit boxes, and its caption would otherwise be drawn as a single
// clipped line.
constexpr uint32_t kButtonMultiLine = 0x2000u;
// Class-specific bits such as this have a meaning for one window class alone; the same value on a
// button or list would ask for something else. Used by the text box of "Enter text".
constexpr uint32_t kEditRight = 0x2u;
// A sorted combo box puts each added string at its alphabetical place, so an item's index does not
// tell when it was added. The quantity and unit boxes use it; the event and temporal unit boxes
// keep the order in which they are filled.
constexpr uint32_t kComboSort = 0x100u;
// Allows several rows to be picked with Shift and Ctrl, so code has to ask such a list for a set
// of selected rows, not for one current row. The Available and Selected lists of "Parameter Setup"
// have it; the Translation list beside them does not.
constexpr uint32_t kListExtendedSel = 0x800u;
// A list whose owner draws its rows of one height, each keeping its text.
constexpr uint32_t kListOwnerDrawnWithTexts = 0x0010u | 0x0040u;
// Shows the rows under column headers. The columns are not part of a template, so they have to be
// added at run time before rows can appear.
constexpr uint32_t kListViewReport = 0x1u;
// Keeps the selection to one row at most, so a button such as Edit or Set Default has no more than
// one row to refer to. No row at all may be selected.
constexpr uint32_t kListViewSingleSel = 0x4u;
// Clicking a button below the list takes the focus away from it; without this flag the selected
// row would then lose its highlight.
constexpr uint32_t kListViewShowSelAlways = 0x8u;

// Makes fixed text with id -1, so code cannot address it by id; texts that change at run time,
// such as 1288 and 1308, are written out in full instead. The default height of 8 holds one line,
// and the long marker hint passes 18 for two. An ampersand marks a shortcut letter that moves the
// focus to the next control able to take it, so "&Left foot marker" must stand directly before
// edit box 181.
constexpr plat::res::DialogControlEntry Label(const char* text, int16_t x, int16_t y, int16_t cx,
                                              int16_t cy = 8) {
  // Carries no kTabStop, so Tab passes over the text and goes to the control after it.
  return {"Static", text, -1, kShown | style::kStaticLeft, x, y, cx, cy};
}
// The height is fixed at 12 while a label is 8, so a box goes 2 units above its label to centre
// the two: label at y 20, box at y 18. Extra bits are added to the usual ones and do not replace
// them.
constexpr plat::res::DialogControlEntry EditBox(int32_t id, int16_t x, int16_t y, int16_t cx,
                                                uint32_t extra = 0) {
  // kEditAutoHScroll matters most for the file and folder boxes, where a path is often longer than
  // the 150 units in view.
  return {
      "Edit", "", id, kShown | style::kBorder | style::kTabStop | style::kEditAutoHScroll | extra,
      x,      y,  cx, 12};
}
// The height of 10 lets rows follow every 10 units without overlapping, as the options of "System"
// do. The width counts as clickable area too: check box 1152 is cut to 200, ending at 14 + 200 =
// 214, to stay clear of the Load button at 216.
constexpr plat::res::DialogControlEntry Check(int32_t id, const char* text, int16_t x, int16_t y,
                                              int16_t cx) {
  // The box toggles itself when clicked. Its id may carry meaning beyond the dialog: on the
  // averaging page the ids are the data kinds, so renumbering one would tie the switch to other
  // data.
  return {"Button", text, id, kShown | style::kTabStop | style::kAutoCheckBox, x, y, cx, 10};
}
// A button that shows a colour instead of a caption. At 10 units high it goes 1 unit above its
// label, such as 18 against 19. "Center of Mass" has two of them, at x 96 and 124, and a label
// narrowed to 70 to make room.
constexpr plat::res::DialogControlEntry Colour(int32_t id, int16_t x, int16_t y) {
  // An owner-drawn button paints nothing by itself: the dialog has to handle the draw request for
  // each id and fill in the current colour.
  return {"Button", "", id, kShown | style::kTabStop | style::kOwnerDrawButton, x, y, 24, 10};
}
// Draws a titled frame and nothing more; it neither owns nor moves the controls inside. Its size
// has to be raised by hand when rows are added: the Options frame of "System" ends at 147 + 128 =
// 275, just below its buttons, which end at 259 + 14 = 273. In the title a doubled ampersand shows
// as one.
constexpr plat::res::DialogControlEntry Group(const char* text, int16_t x, int16_t y, int16_t cx,
                                              int16_t cy) {
  // A group box is a kind of button in Win32, hence the class name; it has no kTabStop because
  // there is nothing in it to operate.
  return {"Button", text, -1, kShown | style::kGroupBox, x, y, cx, cy};
}
// Here extra replaces the button type instead of adding to it, unlike in EditBox, Combo and
// ListBox. A caller passing kDefPushButton therefore gets the default button, and the Browse
// button, passing kButtonMultiLine alone, leaves the type bits at zero, which in Win32 means a
// plain push button.
constexpr plat::res::DialogControlEntry Push(int32_t id, const char* text, int16_t x, int16_t y,
                                             int16_t cx = 50, int16_t cy = 14,
                                             uint32_t extra = style::kPushButton) {
  // The style::kTabStop here holds for all push buttons, so extra need not repeat it.
  return {"Button", text, id, kShown | style::kTabStop | extra, x, y, cx, cy};
}
// The user can pick an entry but not type one, so the choice is either one of the items filled in
// or none.
constexpr plat::res::DialogControlEntry Combo(int32_t id, int16_t x, int16_t y, int16_t cx,
                                              uint32_t extra = 0) {
  // For a drop-down box the height of 80 covers the opened list; the closed box takes its height
  // from the font. That is why boxes can stand 16 units apart in "Normalization Entry" although
  // each is given 80. kVScroll brings a scroll bar when the items do not fit.
  return {
      "ComboBox", "",
      id,         kShown | style::kTabStop | style::kVScroll | style::kComboDropDownList | extra,
      x,          y,
      cx,         80};
}
// Extra adds the selection or drawing mode. With kListOwnerDrawnWithTexts, as in "Add Tree Node",
// the dialog must paint each row, while the list still stores the strings and can return them.
constexpr plat::res::DialogControlEntry ListBox(int32_t id, int16_t x, int16_t y, int16_t cx,
                                                int16_t cy, uint32_t extra = 0) {
  // kListNotify makes the list tell the dialog about selection changes and double clicks; without
  // it the dialog would have to ask. The height may shrink a little at run time, as a standard
  // list box trims itself to whole rows.
  return {"ListBox",
          "",
          id,
          kShown | style::kBorder | style::kTabStop | style::kVScroll | style::kListNotify | extra,
          x,
          y,
          cx,
          cy};
}
// Makes a table with columns for the variables or the normalization schemes. The class belongs to
// the Windows common controls, which must be registered before the dialog is created, or the
// creation fails. The same goes for the tab control of "Variable Ranges".
constexpr plat::res::DialogControlEntry ReportList(int32_t id, int16_t x, int16_t y, int16_t cx,
                                                   int16_t cy) {
  // The text stays empty because a list view shows none of its own; the rows and headers come from
  // code.
  return {"SysListView32",
          "",
          id,
          kShown | style::kBorder | style::kTabStop | kListViewReport | kListViewSingleSel |
              kListViewShowSelAlways,
          x,
          y,
          cx,
          cy};
}
// Reports id 1, the standard OK command, whatever the caption says: "Normalization Properties"
// labels it "Close" and still gets 1. The Close button of "Variable Ranges" is built with Push and
// reports 1071 instead, so its dialog has to handle that id itself.
constexpr plat::res::DialogControlEntry OkButton(int16_t x, int16_t y, const char* text = "OK") {
  // Passing kDefPushButton makes Enter press this button, so a dialog using OkButton should not
  // contain another default one.
  return Push(1, text, x, y, 50, 14, style::kDefPushButton);
}
// Uses the standard Cancel id 2. "Average Within Trial" cannot call it, because there 2 is already
// the "Average Moments" check box, and so it builds its Cancel button through Push with id 8.
constexpr plat::res::DialogControlEntry CancelButton(int16_t x, int16_t y) {
  // Takes the default size of 50 by 14, the same as OkButton, so the two line up when given the
  // same y.
  return Push(2, "Cancel", x, y);
}

// A page lives inside another window, so it is a child without system menu or dialog frame. The
// caption is kept because a property sheet takes the tab's label from it. kVisible is absent:
// showing the page is left to its host.
constexpr uint32_t kPageStyle = style::kChild | style::kCaption | style::kDialogSetFont;
// kPopup makes this a window of its own and cannot be combined with the kChild of a page; kSysMenu
// gives the caption its close box.
constexpr uint32_t kModalStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                 style::kDialogModalFrame | style::kDialogSetFont;

// --- "System": files and folders, and the program's switches.
constexpr plat::res::DialogControlEntry kSystemControls[] = {
    Label("GCD Map File:", 14, 20, 110),
    EditBox(1047, 126, 18, 150),
    Label("Excel Template File:", 14, 33, 110),
    EditBox(1048, 126, 31, 150),
    Label("Excel Macro Name:", 14, 46, 110),
    EditBox(1049, 126, 44, 150),
    Label("Valdrin Template Directory:", 14, 59, 110),
    EditBox(1050, 126, 57, 150),
    Label("Valdrin Mesh Directory:", 14, 72, 110),
    EditBox(1051, 126, 70, 150),
    Label("Report Root Directory:", 14, 85, 110),
    EditBox(1052, 126, 83, 150),
    Label("Default Import Data Directory:", 14, 98, 110),
    EditBox(1102, 126, 96, 150),
    Label("Compression Tool Command-Line:", 14, 111, 110),
    EditBox(1106, 126, 109, 150),
    Label("Default Export Folder:", 14, 124, 110),
    EditBox(1107, 126, 122, 150),
    Push(1053, "Browse\n\nFor\n\nActive\n\nEdit\n\nBox", 282, 18, 34, 117, kButtonMultiLine),
    Check(1088, "Notify if File not Found", 14, 158, 250),
    Check(1149, "Export Moments to Excel in Nm", 14, 168, 250),
    Check(1173, "Export Average of Nominated Cycles to Excel", 14, 178, 250),
    Check(1207, "Show Descriptions in Data Bar, Text Fields and Keys", 14, 188, 250),
    Check(1209, "Automatically Save the Contents of the Text Pane", 14, 198, 250),
    Check(1203, "Allow Nomination of Kinetic Cycles only when there is Force Plate Activity", 14,
          208, 300),
    Check(1208, "Save only active Force Plate data (above threshold)", 14, 218, 250),
    Check(1229, "Export Bitmaps to Word instead of Metafiles", 14, 228, 250),
    Check(1232, "Import C3Ds with three Power components", 14, 238, 250),
    Check(1151, "Automatically Scale Imported Kinematic Models", 14, 248, 250),
    Check(1152, "Automatically Update Kinematic Models with Files", 14, 258, 200),
    Push(1230, "Load...", 216, 259, 48),
    Push(1231, "Save...", 268, 259, 48),
    // The frames come last: below the controls they hold, which take the clicks.
    Group("Files && Directories", 7, 7, 316, 136),
    Group("Options", 7, 147, 316, 128),
};

// --- "Workspace": colours, sizes in millimetres and options of the 3-D workspace.
constexpr plat::res::DialogControlEntry kWorkspaceControls[] = {
    Label("Bone Segments", 14, 19, 100),
    Colour(1054, 124, 18),
    Label("Markers", 14, 30, 100),
    Colour(1055, 124, 29),
    Label("Force Plates", 14, 41, 100),
    Colour(1056, 124, 40),
    Label("Butterflies", 14, 52, 100),
    Colour(1057, 124, 51),
    Label("Force Vectors", 14, 63, 100),
    Colour(1058, 124, 62),
    Label("Bone Sticks", 14, 74, 100),
    Colour(1059, 124, 73),
    Label("Floor", 14, 85, 100),
    Colour(1060, 124, 84),
    Label("Picked Objects", 14, 96, 100),
    Colour(1061, 124, 95),
    Label("Center of Mass", 14, 107, 70),
    Colour(1153, 96, 106),
    Colour(1154, 124, 106),
    Label("Wrap Objects", 14, 118, 100),
    Colour(1156, 124, 117),
    Label("Wrap Object Constraints", 14, 129, 100),
    Colour(1157, 124, 128),
    Label("Background", 14, 140, 100),
    Colour(1070, 124, 139),
    Label("Background (Export)", 14, 151, 100),
    Colour(1071, 124, 150),
    Label("Floor Tile Size X", 170, 19, 100),
    EditBox(1065, 274, 17, 40),
    Label("Floor Tile Size Y", 170, 31, 100),
    EditBox(1062, 274, 29, 40),
    Label("Force Vector Diameter", 170, 43, 100),
    EditBox(1063, 274, 41, 40),
    Label("Marker Diameter", 170, 55, 100),
    EditBox(1064, 274, 53, 40),
    Label("Forceplate Thickness", 170, 67, 100),
    EditBox(1066, 274, 65, 40),
    Label("Box Segment Thickness", 170, 79, 100),
    EditBox(1067, 274, 77, 40),
    Label("Diamond Segment Thickness", 170, 91, 100),
    EditBox(1068, 274, 89, 40),
    Label("Truncated Cone Diameter", 170, 103, 100),
    EditBox(1069, 274, 101, 40),
    Label("Stick Diameter", 170, 115, 100),
    EditBox(1134, 274, 113, 40),
    Label("Muscle Diameter", 170, 127, 100),
    EditBox(1302, 274, 125, 40),
    Label("Force Plate Threshold (N)", 170, 139, 100),
    EditBox(1140, 274, 137, 40),
    Label("Eye Separation (mm)", 170, 151, 100),
    EditBox(1301, 274, 149, 40),
    Check(1139, "Show All Frames in Trace", 14, 192, 200),
    Check(1202, "Show Focal Point in Workspace", 14, 203, 200),
    Check(1150, "Show Constraints with Wrap Objects", 14, 214, 200),
    // The frames come last: below the controls they hold, which take the clicks.
    Group("Colours", 7, 7, 150, 170),
    Group("Sizes (in millimetres)", 163, 7, 160, 170),
    Group("Options", 7, 181, 316, 46),
};

// --- "Text & Graphs": graph and text colours, text and graph options, filter and envelope.
constexpr plat::res::DialogControlEntry kTextGraphsControls[] = {
    Label("Graph Background", 12, 18, 64),
    Colour(1085, 78, 17),
    Label("Standard Deviations", 12, 29, 64),
    Colour(1087, 78, 28),
    Label("Labels", 12, 40, 64),
    Colour(1089, 78, 39),
    Label("Axes", 12, 51, 64),
    Colour(1091, 78, 50),
    Label("Fine Grid", 12, 62, 64),
    Colour(1096, 78, 61),
    Label("Coarse Grid", 12, 73, 64),
    Colour(1097, 78, 72),
    Label("Graph Background", 116, 18, 64),
    Colour(1110, 184, 17),
    Label("Standard Deviations", 116, 29, 64),
    Colour(1111, 184, 28),
    Label("Labels", 116, 40, 64),
    Colour(1112, 184, 39),
    Label("Axes", 116, 51, 64),
    Colour(1113, 184, 50),
    Label("Fine Grid", 116, 62, 64),
    Colour(1114, 184, 61),
    Label("Coarse Grid", 116, 73, 64),
    Colour(1115, 184, 72),
    Label("Text Data Objects", 224, 18, 64),
    Colour(1084, 292, 17),
    Label("Text Background", 224, 29, 64),
    Colour(1082, 292, 28),
    Label("Text Color", 224, 40, 64),
    Colour(1083, 292, 39),
    Check(1141, "Display Data Name with Value", 12, 102, 140),
    Check(1172, "Display Stdev with Value", 12, 113, 140),
    Check(1204, "Use Context Color for Values", 12, 124, 140),
    Label("Text Indentation Step (mm)", 12, 137, 100),
    EditBox(1146, 114, 135, 36),
    Label("Table Column Width (mm)", 12, 150, 100),
    EditBox(1176, 114, 148, 36),
    Label("Floating point precision:", 12, 163, 100),
    EditBox(1168, 114, 161, 36),
    Label("Graph Label Size", 166, 102, 110),
    EditBox(1158, 280, 100, 36),
    Label("Presentation Graph Label", 166, 115, 110),
    EditBox(1159, 280, 113, 36),
    Label("Graph Trace Thickness", 166, 128, 110),
    EditBox(1160, 280, 126, 36),
    Label("Presentation Trace Thickness", 166, 141, 110),
    EditBox(1161, 280, 139, 36),
    Label("Binary Trace Thickness", 166, 154, 110),
    EditBox(1223, 280, 152, 36),
    Label("Thumbnail Aspect Ratio", 166, 167, 110),
    EditBox(1143, 280, 165, 36),
    Check(1142, "Fixed Thumbnail Aspect Ratio", 166, 179, 150),
    Check(1147, "Show event cursors in Graphs", 166, 190, 150),
    Check(1191, "Show Standard Deviation Traces", 166, 201, 150),
    Check(1192, "Automatically Normalize New Graphs", 166, 212, 150),
    Label("Envelope Parameter (ms):", 12, 191, 100),
    EditBox(1135, 114, 189, 36),
    Label("MSE filter parameter", 12, 204, 100),
    EditBox(1145, 114, 202, 36),
    Check(1144, "Use GCV filter instead of MSE", 12, 216, 140),
    Check(1167, "Assume pre-enveloped EMG", 12, 227, 140),
    // The frames come last: below the controls they hold, which take the clicks.
    Group("Graph Colours", 7, 7, 100, 80),
    Group("Colours (Presentation Mode)", 111, 7, 104, 80),
    Group("Text Colours", 219, 7, 104, 80),
    Group("Text Options", 7, 91, 150, 84),
    Group("Graph Options", 161, 91, 162, 132),
    Group("Filter && Envelope", 7, 179, 150, 62),
};

// --- "Average Within Trial": the averaging switches of the preferences. The check boxes carry
// the data kinds as their ids.
constexpr plat::res::DialogControlEntry kAveragingPageControls[] = {
    Check(3, "Average Angles", 14, 14, 150),
    Check(4, "Average Forces", 14, 26, 150),
    Check(2, "Average Moments", 14, 38, 150),
    Check(6, "Average Powers", 14, 50, 150),
    Check(10, "Average Scalars", 14, 62, 150),
    Check(30, "Average Analog Data", 14, 74, 150),
    Check(5, "Average Temporal Parameters", 14, 86, 150),
    Check(1090, "Average Data Across Contexts", 14, 104, 150),
    Check(1174, "Use Average of Nominated Cycles", 14, 116, 150),
    Label("Number of Sample Points:", 14, 132, 90),
    EditBox(1092, 108, 130, 40),
};

// The modal "Average Within Trial" of one trial: the same switches, and Cancel as button 8.
constexpr plat::res::DialogControlEntry kAverageWithinTrialControls[] = {
    Check(3, "Average Angles", 14, 14, 150),
    Check(4, "Average Forces", 14, 26, 150),
    Check(2, "Average Moments", 14, 38, 150),
    Check(6, "Average Powers", 14, 50, 150),
    Check(10, "Average Scalars", 14, 62, 150),
    Check(30, "Average Analog Data", 14, 74, 150),
    Check(5, "Average Temporal Parameters", 14, 86, 150),
    Check(1090, "Average Data Across Contexts", 14, 104, 150),
    Check(1174, "Use Average of Nominated Cycles", 14, 116, 150),
    Label("Number of Sample Points:", 14, 132, 90),
    EditBox(1092, 108, 130, 40),
    OkButton(54, 152),
    Push(8, "Cancel", 108, 152),
};

// --- "Enter text" with the text right-aligned.
constexpr plat::res::DialogControlEntry kEnterTextRightControls[] = {
    {"Static", "", 1288, kShown | style::kStaticLeft, 7, 7, 186, 8},
    EditBox(1026, 7, 18, 186, kEditRight),
    OkButton(89, 40),
    CancelButton(143, 40),
};

// --- "Variable Ranges": the variables and the subject measurements on two tabs.
constexpr plat::res::DialogControlEntry kVariableRangesControls[] = {
    {"SysTabControl32", "", 1332, kShown | style::kTabStop, 7, 7, 436, 14},
    ReportList(1035, 7, 22, 436, 180),
    Push(1070, "Edit", 285, 208),
    Push(1072, "Add", 339, 208),
    Push(1071, "Close", 393, 208, 50, 14, style::kDefPushButton),
};

// --- "Variable Properties": one variable's texts and range.
constexpr plat::res::DialogControlEntry kVariablePropertiesControls[] = {
    Label("Variable Name:", 7, 9, 90),
    EditBox(1077, 100, 7, 150),
    Label("Default Graph Title:", 7, 24, 90),
    EditBox(1226, 100, 22, 150),
    Label("Component Description", 7, 39, 90),
    EditBox(1079, 100, 37, 150),
    Label("Positive-Negative Descr.", 7, 54, 90),
    EditBox(1164, 100, 52, 72),
    EditBox(1162, 178, 52, 72),
    Label("Range (Low - High):", 7, 69, 90),
    EditBox(1073, 100, 67, 72),
    EditBox(1074, 178, 67, 72),
    Label("Quantity and Unit:", 7, 84, 90),
    Combo(1075, 100, 82, 72, kComboSort),
    Combo(1076, 178, 82, 72, kComboSort),
    Check(1330, "Subject Measurement", 100, 100, 150),
    OkButton(146, 118),
    CancelButton(200, 118),
};

// --- "Axis Properties": a range alone.
constexpr plat::res::DialogControlEntry kAxisPropertiesControls[] = {
    Label("Range (low - high):", 7, 9, 70),
    EditBox(1073, 80, 7, 60),
    EditBox(1074, 146, 7, 60),
    Label("Quantity and Unit:", 7, 26, 70),
    Combo(1075, 80, 24, 60, kComboSort),
    Combo(1076, 146, 24, 60, kComboSort),
    OkButton(102, 46),
    CancelButton(156, 46),
};

// --- "Normalization Properties": the schemes and the default one.
constexpr plat::res::DialogControlEntry kNormalisationPropertiesControls[] = {
    ReportList(1289, 7, 7, 330, 120),
    Label("Current Default Normalization Scheme:", 7, 134, 130),
    {"Static", "", 1308, kShown | style::kStaticLeft, 140, 134, 120, 8},
    Push(1285, "Add", 7, 150),
    Push(1287, "Edit", 61, 150),
    Push(1309, "Set Default", 115, 150),
    OkButton(287, 150, "Close"),
};

// --- "Normalization Entry": one scheme.
constexpr plat::res::DialogControlEntry kNormalisationEntryControls[] = {
    Label("Name:", 7, 9, 60),
    EditBox(1077, 70, 7, 130),
    Label("Start Event:", 7, 25, 60),
    Combo(1290, 70, 23, 130),
    Label("End Event:", 7, 41, 60),
    Combo(1291, 70, 39, 130),
    Label("Next Cycle:", 7, 57, 60),
    Combo(1295, 70, 55, 130),
    Label("Colours:", 7, 74, 60),
    Label("Left:", 70, 74, 20),
    Colour(1292, 92, 73),
    Label("Right:", 120, 74, 22),
    Colour(1293, 144, 73),
    Label("Default:", 172, 74, 28),
    Colour(1294, 202, 73),
    OkButton(122, 92),
    CancelButton(176, 92),
};

// --- "Parameter Setup": the temporal parameters a report shows, and their captions.
constexpr plat::res::DialogControlEntry kParameterSetupControls[] = {
    Label("Available:", 7, 7, 90),
    ListBox(1315, 7, 18, 100, 120, kListExtendedSel),
    Push(1285, "->", 113, 50, 30),
    Push(1286, "<-", 113, 70, 30),
    Label("Selected:", 149, 7, 90),
    ListBox(1316, 149, 18, 100, 120, kListExtendedSel),
    Label("Translation:", 255, 7, 90),
    ListBox(1317, 255, 18, 100, 120),
    Push(1318, "Up", 361, 50, 40),
    Push(1319, "Down", 361, 70, 40),
    OkButton(297, 144),
    CancelButton(351, 144),
};

// --- "Gait Cycle Parameter Generation Options".
constexpr plat::res::DialogControlEntry kTemporalOptionsControls[] = {
    Label("Enter the names of corresponding markers on each foot to allow the calculation of "
          "step and stride length",
          14, 18, 236, 18),
    Label("&Left foot marker", 14, 40, 80),
    EditBox(181, 100, 38, 150),
    Label("&Right foot marker", 14, 54, 80),
    EditBox(182, 100, 52, 150),
    Label("&Cadence", 14, 86, 110),
    Combo(184, 130, 84, 120),
    Label("&Walking Speed", 14, 99, 110),
    Combo(185, 130, 97, 120),
    Label("Step &Time", 14, 112, 110),
    Combo(188, 130, 110, 120),
    Label("&Foot Off/Contact events", 14, 125, 110),
    Combo(189, 130, 123, 120),
    Label("Single/&Double Support", 14, 138, 110),
    Combo(190, 130, 136, 120),
    Label("&Stride/Step Length", 14, 151, 110),
    Combo(191, 130, 149, 120),
    Check(1179, "Use Average of Nominated Cycles", 14, 180, 230),
    Check(1181, "Automatically Generate Parameters", 14, 191, 230),
    Check(1205, "Display Units with Value in Text Pane", 14, 202, 230),
    OkButton(153, 222),
    CancelButton(207, 222),
    // The frames come last: below the controls they hold, which take the clicks.
    Group("Distance Markers", 7, 7, 250, 62),
    Group("&Units", 7, 73, 250, 92),
    Group("Other", 7, 169, 250, 46),
};

// --- "Add Tree Node": a new folder's name and element type.
constexpr plat::res::DialogControlEntry kAddTreeNodeControls[] = {
    Label("Name:", 7, 9, 40),
    EditBox(1236, 50, 7, 150),
    ListBox(1237, 7, 25, 193, 110, kListOwnerDrawnWithTexts),
    OkButton(96, 141),
    CancelButton(150, 141),
};

// The entry refers to the control array and does not own it, so the array has to be static, as
// those above are. The four pages share the size 330 by 280, enough for the frames that reach 7 +
// 316 = 323, so a sheet need not change size from tab to tab.
constexpr plat::res::DialogEntry Page(const char* caption, int16_t cx, int16_t cy,
                                      std::span<const plat::res::DialogControlEntry> controls) {
  // The positions and sizes are measured against this 8-point font, so changing it rescales the
  // whole page and can clip captions that fit now.
  return {kPageStyle, 0, 0, 0, cx, cy, caption, 8, "MS Sans Serif", controls, 0};
}
// Differs from Page in the style alone; here the size is chosen per dialog to fit its controls. In
// "Axis Properties" the Cancel button ends at 156 + 50 = 206 and 46 + 14 = 60, and margins of 7
// give 213 by 67.
constexpr plat::res::DialogEntry Modal(const char* caption, int16_t cx, int16_t cy,
                                       std::span<const plat::res::DialogControlEntry> controls) {
  // Uses the same font as Page, so a control takes up the same space in either; the averaging
  // switches are placed identically in both.
  return {kModalStyle, 0, 0, 0, cx, cy, caption, 8, "MS Sans Serif", controls, 0};
}

// Control ids need to be unique within one dialog but not across the table: 1070 is a colour in
// "Workspace" and the Edit button in "Variable Ranges". The dialog ids must differ, since two
// entries can share a caption, as "Average Within Trial" does for a page and a modal dialog. An
// array that is not listed here is not handed out, so a new dialog needs its row as well as its
// controls.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogPrefsSystem, Page("System", 330, 280, kSystemControls)},
    {ids::kDialogPrefsWorkspace, Page("Workspace", 330, 280, kWorkspaceControls)},
    {ids::kDialogPrefsTextGraphs, Page("Text && Graphs", 330, 280, kTextGraphsControls)},
    {ids::kDialogPrefsAveraging, Page("Average Within Trial", 330, 280, kAveragingPageControls)},
    {ids::kDialogAverageWithinTrial,
     Modal("Average Within Trial", 166, 173, kAverageWithinTrialControls)},
    {ids::kDialogAddTreeNode, Modal("Add Tree Node", 207, 161, kAddTreeNodeControls)},
    {ids::kDialogEnterTextRight, Modal("Enter text", 200, 61, kEnterTextRightControls)},
    {ids::kDialogVariableRanges, Modal("Variable Ranges", 450, 229, kVariableRangesControls)},
    {ids::kDialogVariableProperties,
     Modal("Variable Properties", 257, 139, kVariablePropertiesControls)},
    {ids::kDialogAxisProperties, Modal("Axis Properties", 213, 67, kAxisPropertiesControls)},
    {ids::kDialogNormalisationProperties,
     Modal("Normalization Properties", 344, 171, kNormalisationPropertiesControls)},
    {ids::kDialogNormalisationEntry,
     Modal("Normalization Entry", 233, 113, kNormalisationEntryControls)},
    {ids::kDialogParameterSetup, Modal("Parameter Setup", 408, 165, kParameterSetupControls)},
    {ids::kDialogTemporalOptions,
     Modal("Gait Cycle Parameter Generation Options", 264, 243, kTemporalOptionsControls)},
};

}  // namespace

// The span covers the static table and takes its length from it, so callers may keep it for the
// whole run and new rows are included without further change.
std::span<const plat::res::DialogResource> prefs_dialogs() { return kDialogs; }

}  // namespace resources
