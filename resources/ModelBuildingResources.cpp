/*
 * Builds the constant tables of dialogs, pop-up menus and texts for editing a model. Small
 * constexpr makers turn an id and a position into a control with its window class and styles;
 * Dialog wraps each control array into an entry of the dialog table, and three functions hand the
 * tables out. Control ids mean something only within one dialog: 1356 is the muscle model list in
 * one and a segment list in another, so a control must be looked up through its own dialog. Labels
 * with an id and no text are slots to be filled at run time.
 */
#include "resources/ModelBuildingResources.h"

#include "platform/menu/MenuFlags.h"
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
using plat::res::DialogControlEntry;
using plat::res::kTemplateEnd;

// CBS_SORT: the combo box orders its entries by text, so an entry's index need not match the order
// in which it was added.
constexpr uint32_t kComboSort = 0x100u;

// Makes a list that allows a choice but no typing; extra is ORed into the styles, as with
// kComboSort.
constexpr DialogControlEntry Combo(int32_t id, int16_t x, int16_t y, int16_t cx,
                                   uint32_t extra = 0) {
  // For a drop-down list the height covers the opened list, so 80 here does not make the closed
  // field taller.
  return {
      "ComboBox", "",
      id,         kShown | style::kTabStop | style::kVScroll | style::kComboDropDownList | extra,
      x,          y,
      cx,         80};
}
// kListNotify makes the list report selection changes and double clicks to its dialog.
constexpr DialogControlEntry ListBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return {
      "ListBox", "",
      id,        kShown | style::kBorder | style::kTabStop | style::kVScroll | style::kListNotify,
      x,         y,
      cx,        cy};
}
// Only the first button of a set passes style::kGroup. Windows then clears the others of the group
// when one is checked, so a second kGroup among them would split the set into independent choices.
constexpr DialogControlEntry Radio(int32_t id, const char* text, int16_t x, int16_t y,
                                   uint32_t extra = 0) {
  return {"Button", text, id, kShown | style::kTabStop | style::kAutoRadioButton | extra,
          x,        y,    80, 10};
}
// An owner-drawn button has no look of its own: it stays without a face until the dialog paints it
// in answer to the draw message.
constexpr DialogControlEntry Swatch(int32_t id, int16_t x, int16_t y, int16_t cx) {
  return {"Button", "", id, kShown | style::kTabStop | style::kOwnerDrawButton, x, y, cx, 12};
}

// Id 1077 is the name box here and in the segment, function, muscle and wrap-object editors, so
// code shared by them can read the name in the same way.
constexpr DialogControlEntry kVirtualMarkerControls[] = {
    Label("Name:", 7, 9, 50),
    EditBox(1077, 60, 7, 170),
    Label("Expression:", 7, 27, 50),
    EditBox(1325, 60, 25, 170),
    Ok(126, 46),
    Cancel(180, 46),
};

// The three lists say which axis each result becomes. For dominant (1,0,0) and secondary (1,1,0),
// step 2 gives secondary x dominant = (0,0,-1), and step 3 gives dominant x that = (0,1,0). The
// secondary axis therefore need not be perpendicular to the dominant one, but it must not be
// parallel to it, or the product is zero.
constexpr DialogControlEntry kSegmentControls[] = {
    Label("Name:", 7, 9, 80),
    EditBox(1077, 90, 7, 160),
    Label("Origin:", 7, 27, 80),
    EditBox(1326, 90, 25, 160),
    Label("Dominant axis:", 7, 45, 80),
    EditBox(1327, 90, 43, 160),
    Label("Secondary axis:", 7, 63, 80),
    EditBox(1328, 90, 61, 160),
    Label("1) Dominant axis becomes the", 7, 83, 160),
    Combo(1329, 180, 81, 70),
    Label("2) Secondary crossed with Dominant becomes the", 7, 101, 170),
    Combo(1330, 180, 99, 70),
    Label("3) Cross product of Dominant and 2) becomes the", 7, 119, 170),
    Combo(1331, 180, 117, 70),
    Ok(146, 140),
    Cancel(200, 140),
};

// One template serves CHORD, NORM and PERP, whose captions come from the string table. Its four
// argument rows fit CHORD, the longest with a number and three points; the other two need three.
// The row ids are not evenly spaced (edit boxes 1335, 1339, 1341, 1342), so a row's id has to be
// listed, not calculated.
constexpr DialogControlEntry kFunctionControls[] = {
    Label("Name:", 7, 9, 40),
    EditBox(1077, 50, 7, 200),
    Label("", 7, 27, 60, 1333),
    Label("", 70, 27, 180, 1334),
    Label("", 7, 45, 243, 1336),
    EditBox(1335, 7, 55, 243),
    Label("", 7, 73, 243, 1337),
    EditBox(1339, 7, 83, 243),
    Label("", 7, 101, 243, 1338),
    EditBox(1341, 7, 111, 243),
    Label("", 7, 129, 243, 1340),
    EditBox(1342, 7, 139, 243),
    Ok(146, 160),
    Cancel(200, 160),
};

// Units differ by row: attachment points are in metres, fibre and tendon lengths in millimetres,
// the angle in degrees. The ids of a point's coordinates are not consecutive either: the origin is
// 1344, 1359, 1360. The order of the entries is also the tab order, so moving a line changes
// keyboard navigation even if its position stays.
constexpr DialogControlEntry kMuscleControls[] = {
    Label("Name", 7, 9, 60),
    EditBox(1077, 70, 7, 120),
    Label("Origin (m):", 7, 27, 60),
    EditBox(1344, 70, 25, 40),
    EditBox(1359, 112, 25, 40),
    EditBox(1360, 154, 25, 40),
    Label("Segment:", 200, 27, 40),
    Combo(1347, 242, 25, 90),
    Label("Insertion (m):", 7, 45, 60),
    EditBox(1345, 70, 43, 40),
    EditBox(1357, 112, 43, 40),
    EditBox(1358, 154, 43, 40),
    Label("Segment:", 200, 45, 40),
    Combo(1348, 242, 43, 90),
    Label("Muscle Model:", 7, 65, 60),
    Combo(1356, 70, 63, 120),
    Label("Maximum Force (N):", 7, 83, 120),
    EditBox(1346, 130, 81, 60),
    Label("Optimal Fiber Length (mm):", 7, 99, 120),
    EditBox(1349, 130, 97, 60),
    Label("Tendon Slack Length (mm):", 7, 115, 120),
    EditBox(1350, 130, 113, 60),
    Label("Pennation Angle (degrees):", 7, 131, 120),
    EditBox(1351, 130, 129, 60),
    Label("Maximum Velocity (length/sec):", 7, 147, 120),
    EditBox(1352, 130, 145, 60),
    Label("Channel:", 200, 65, 40),
    Combo(1353, 242, 63, 90),
    Label("Dynamic Range:", 200, 83, 60),
    EditBox(1073, 262, 81, 32),
    EditBox(1074, 300, 81, 32),
    Combo(1076, 262, 97, 70),
    Radio(1372, "Gradual Color", 200, 115, style::kGroup),
    Radio(1378, "Thresholded Color", 200, 127),
    Label("Threshold:", 200, 143, 50),
    EditBox(1368, 262, 141, 70),
    Swatch(1369, 200, 159, 30),
    Swatch(1371, 234, 159, 64),
    Swatch(1370, 302, 159, 30),
    ListBox(1364, 7, 167, 120, 50),
    Combo(1363, 132, 167, 60),
    Push(1354, "Add Wrap", 132, 185),
    Push(1355, "Delete Wrap", 132, 203),
    Push(1376, "Preview", 170, 225),
    Ok(226, 225),
    Cancel(282, 225),
};

// The captions 1224, 1027 and 1226 are empty because the meaning of their rows varies; the string
// table holds radius, axis, length and direction texts for them. Each row has three boxes, enough
// for a vector such as a direction, while a radius needs one.
constexpr DialogControlEntry kWrapObjectControls[] = {
    Label("Name:", 7, 9, 50),
    EditBox(1077, 70, 7, 130),
    Label("Origin (m):", 7, 27, 50),
    EditBox(1358, 70, 25, 40),
    EditBox(1360, 112, 25, 40),
    EditBox(1363, 154, 25, 40),
    Label("Segment:", 7, 45, 50),
    Combo(1356, 70, 43, 124),
    Label("Type:", 7, 63, 50),
    Combo(1357, 70, 61, 124),
    Label("", 7, 83, 60, 1224),
    EditBox(1359, 70, 81, 40),
    EditBox(1364, 112, 81, 40),
    EditBox(1365, 154, 81, 40),
    Label("", 7, 101, 60, 1027),
    EditBox(1361, 70, 99, 40),
    EditBox(1366, 112, 99, 40),
    EditBox(1368, 154, 99, 40),
    Label("", 7, 119, 60, 1226),
    EditBox(1362, 70, 117, 40),
    EditBox(1367, 112, 117, 40),
    EditBox(1369, 154, 117, 40),
    Label("Constraint Point:", 7, 137, 60, 1393),
    EditBox(1374, 70, 135, 40),
    EditBox(1375, 112, 135, 40),
    EditBox(1377, 154, 135, 40),
    ListBox(1406, 7, 155, 187, 40),
    Push(1378, "Add", 200, 155),
    Push(1379, "Delete", 200, 173),
    Push(1380, "Edit", 200, 191),
    Push(1376, "Preview", 90, 205),
    Ok(146, 205),
    Cancel(200, 205),
};

// The label has an id so that its text can be set when the dialog opens; the list below it is
// sorted by name.
constexpr DialogControlEntry kReparentControls[] = {
    Label("", 7, 7, 180, 1397),
    Combo(1398, 7, 19, 180, kComboSort),
    Ok(83, 40),
    Cancel(137, 40),
};

// The limits use ids 1073 and 1074, the same pair as the "Dynamic Range" boxes of the muscle
// editor.
constexpr DialogControlEntry kDataRangeControls[] = {
    Label("Select Data:", 7, 9, 50),
    Combo(1405, 60, 7, 130),
    Label("Component:", 7, 27, 50),
    Combo(1407, 60, 25, 130),
    Label("From", 7, 45, 50),
    EditBox(1073, 60, 43, 60),
    Label("To", 7, 63, 50),
    EditBox(1074, 60, 61, 60),
    Ok(86, 82),
    Cancel(140, 82),
};

// An "&" in a label gives a keyboard shortcut that moves the focus to the next control that can
// take it, so each edit box must directly follow its label.
constexpr DialogControlEntry kVirtualMarkerSettingsControls[] = {
    Label("Marker Name", 7, 9, 70),
    EditBox(1464, 80, 7, 100),
    Label("&Primary axis %", 7, 27, 70),
    EditBox(1459, 80, 25, 60),
    Label("&Secondary axis %", 7, 45, 70, 1461),
    EditBox(1027, 80, 43, 60),
    Ok(76, 64),
    Cancel(130, 64),
};

// The radio ids run 1031, 1030, 1028, 1029 down the screen, so the chosen shape cannot be found by
// subtracting the first id. Button 3 is neither OK (1) nor Cancel (2), so default handling does
// not close the dialog for it.
constexpr DialogControlEntry kSegmentTypeControls[] = {
    Radio(1031, "Box", 7, 7, style::kGroup),
    Radio(1030, "Diamond", 7, 19),
    Radio(1028, "Truncated Cone", 7, 31),
    Radio(1029, "Mesh", 7, 43),
    Combo(1122, 20, 57, 160, kComboSort),
    Label("Mesh Segment", 20, 75, 60, 1435),
    Combo(1123, 20, 85, 160, kComboSort),
    Push(3, "Edit Mesh...", 20, 103),
    Ok(76, 124),
    Cancel(130, 124),
};

// The numbered captions promise an order, and the order matters: moving a point at zero by 10 mm
// and then scaling by 2 puts it at 20, while scaling first leaves it at 10.
constexpr DialogControlEntry kEditMeshControls[] = {
    Label("1. Translate (mm)", 7, 7, 80),
    EditBox(1429, 90, 5, 40),
    EditBox(1430, 134, 5, 40),
    EditBox(1431, 178, 5, 40),
    Label("2. Scale (absolute)", 7, 25, 80),
    EditBox(1432, 90, 23, 40),
    EditBox(1435, 134, 23, 40),
    EditBox(1436, 178, 23, 40),
    Label("3. Rotate (degrees)", 7, 43, 80),
    Combo(1433, 90, 41, 40),
    Combo(1439, 134, 41, 40),
    Combo(1440, 178, 41, 40),
    Label("4. Flip (along axis)", 7, 61, 80),
    Combo(1441, 90, 59, 40),
    Ok(114, 80),
    Cancel(168, 80),
};

// A model-building dialog: a modal frame of the size, with the caption and the dialogs' font.
constexpr plat::res::DialogResource Dialog(uint32_t id, int16_t cx, int16_t cy, const char* caption,
                                           std::span<const DialogControlEntry> controls) {
  // Modal takes the caption before the size, the reverse of this function's parameters.
  return {id, Modal(caption, cx, cy, controls)};
}

// Widths leave a margin of 7 units beyond the rightmost control: the muscle editor's lists end at
// 242 + 90 = 332, hence 339. Widening a control means widening its dialog here too.
constexpr plat::res::DialogResource kDialogs[] = {
    Dialog(ids::kDialogSegmentType, 187, 145, "Segment Type", kSegmentTypeControls),
    Dialog(ids::kDialogEditMeshSegment, 225, 101, "Edit Mesh Segment", kEditMeshControls),
    Dialog(ids::kDialogAddVirtualMarker, 237, 67, "Add Virtual Marker", kVirtualMarkerControls),
    Dialog(ids::kDialogAddSegment, 257, 161, "Add Segment", kSegmentControls),
    Dialog(ids::kDialogAddFunction, 257, 181, "Add Function", kFunctionControls),
    Dialog(ids::kDialogEditMuscle, 339, 246, "Add/Edit Muscle", kMuscleControls),
    Dialog(ids::kDialogEditWrapObject, 257, 226, "Add/Edit Wrap Object", kWrapObjectControls),
    Dialog(ids::kDialogReparent, 194, 61, "Reparent", kReparentControls),
    Dialog(ids::kDialogDataRange, 197, 103, "Edit Active Range (in degrees)", kDataRangeControls),
    Dialog(ids::kDialogVirtualMarkerSettings, 187, 85, "Virtual Marker",
           kVirtualMarkerSettingsControls),
};

// A pop-up entry opens a level that lasts until its matching kTemplateEnd. In kScriptMenu the
// first end closes "Functions", so "Constant" and "Scalar" fall back into "Add", which the second
// end closes. Pop-ups have no command id and are found by position, so inserting one shifts those
// after it.
constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;

// clang-format off
constexpr plat::res::MenuTemplateEntry kScriptMenu[] = {
    {kPopup, 0, "Add"},
      {kItem, ids::kCommandAddVirtualMarker, "Virtual Marker"},
      {kItem, ids::kCommandAddSegment, "Segment"},
      {kPopup, 0, "Functions"},
        {kItem, ids::kCommandAddChord, "CHORD"},
        {kItem, ids::kCommandAddNorm, "NORM"},
        {kItem, ids::kCommandAddPerp, "PERP"},
      {kTemplateEnd},
      {kItem, ids::kCommandAddConstant, "Constant"},
      {kItem, ids::kCommandAddScalar, "Scalar"},
    {kTemplateEnd},
};

constexpr plat::res::MenuTemplateEntry kMuscleMenu[] = {
    {kPopup, 0, "Add"},
      {kItem, ids::kCommandAddMuscle, "Muscle"},
      {kItem, ids::kCommandAddWrapObject, "Wrap Object"},
    {kTemplateEnd},
};

// The graphs of a muscle and of a centre of mass, at the positions named in the header.
constexpr plat::res::MenuTemplateEntry kModelGraphMenu[] = {
    {kPopup, 0, "Length"},
      {kItem, 33340, "Absolute"},
      {kItem, 33341, "Percent Anatomical"},
      {kItem, 33342, "Percent Optimal"},
    {kTemplateEnd},
    {kPopup, 0, "Velocity"},
      {kItem, 33346, "Absolute"},
      {kItem, 33347, "Percent Maximum"},
    {kTemplateEnd},
    {kPopup, 0, "Maximum Force"},
      {kItem, 33345, "Absolute"},
      {kItem, 33344, "Percent Optimal"},
    {kTemplateEnd},
    {kPopup, 0, "DOF"},
      {kItem, 33318, "1"},
      {kItem, 33319, "2"},
      {kItem, 33320, "3"},
      {kItem, 33327, "X"},
      {kItem, 33328, "Y"},
      {kItem, 33329, "Z"},
      {kItem, 33321, "All"},
    {kTemplateEnd},
    {kPopup, 0, "Plot Center of Mass"},
      {kItem, 33331, "All"},
      {kItem, 33332, "X"},
      {kItem, 33333, "Y"},
      {kItem, 33334, "Z"},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {
    {22, kScriptMenu},
    {23, kMuscleMenu},
    {ids::kModelGraphMenu, kModelGraphMenu},
};

// Command ids double as string ids, so a command's text can be looked up by its own number.
// Argument texts follow their function's description: argument n of CHORD is 53001 + n, so 53003
// describes [2], its first point after the distance. The prefix NUMBER or POINT tells the kind of
// value expected. Renumbering one entry breaks this pattern.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kCommandAddVirtualMarker, "Add Virtual Marker"},
    {ids::kCommandAddSegment, "Add Segment"},
    {ids::kCommandAddConstant, "Add calculated constant"},
    {ids::kCommandAddScalar, "Add time-dependent scalar"},
    {ids::kCommandAddMuscle, "Add Muscle"},
    {ids::kCommandEditMuscle, "Edit Muscle"},
    {ids::kCommandEditWrapObject, "Edit Wrap Object"},
    {ids::kChordDescription, "CHORD: a point at a distance from [2] in the plane of [2], [3], [4]"},
    {53002, "NUMBER: Distance from result point to point [2]:"},
    {53003, "POINT: [2] Point on the chord"},
    {53004, "POINT: [3] Second point of the plane"},
    {53005, "POINT: [4] Third point of the plane"},
    {ids::kNormDescription, "NORM: the normal of the plane through three points"},
    {53008, "POINT: First defining point for plane"},
    {53009, "POINT: Second defining point for plane"},
    {53010, "POINT: Third defining point for plane"},
    {ids::kPerpDescription, "PERP: the foot of the perpendicular from a point onto a line"},
    {53013, "POINT: To be projected onto the line from [2] to [3]"},
    {53014, "POINT: [2] First point of the line"},
    {53015, "POINT: [3] Second point of the line"},
    {ids::kWrapLabelRadius, "Radius (m):"},
    {ids::kWrapLabelMajorAxis, "Major Axis (m):"},
    {ids::kWrapLabelSecondAxis, "2nd Axis (m):"},
    {ids::kWrapLabelThirdAxis, "3rd Axis (m):"},
    {ids::kWrapLabelLength, "Length (m):"},
    {ids::kWrapLabelDirection, "Direction:"},
    {ids::kWrapCylinderDirectionTooSmall,
     "Please make sure the cylinder direction vector is not too small!"},
    {ids::kWrapNumberNotPositive, "Please anter a number bigger than zero"},
    {ids::kWrapVectorTooSmall, "Please make sure the vector is not too small!"},
    {ids::kWrapSegmentMissing, "Please choose the segment the wrap object is attached to!"},
    {ids::kMuscleSegmentMissing, "Please choose the origin and insertion segments of the muscle!"},
    {ids::kModelNameChanged, "Changed name from '%1' to '%2'"},
    {ids::kMuscleMomentArmMenu, "Moment Arm"},
    {ids::kMuscleMaximumMomentMenu, "Maximum Moment"},
};

}  // namespace

// The spans here and below refer to constant tables that live as long as the program, so a caller
// may keep them and frees nothing.
std::span<const plat::res::DialogResource> model_building_dialogs() { return kDialogs; }
std::span<const plat::res::MenuResource> model_building_menus() { return kMenus; }
std::span<const plat::res::StringEntry> model_building_strings() { return kStrings; }

}  // namespace resources
