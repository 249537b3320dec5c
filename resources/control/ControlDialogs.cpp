/*
 * Lays out the control's dialogs as constant tables: style constants are combined into control
 * rows, the rows into one table per dialog, and a small helper wraps most of those tables in a
 * common frame. The result is a single span, from which a dialog is found by its id. Some rows
 * name window classes beyond the basic ones (list view, tree view and the protocol step page). In
 * Win32 such classes must be registered before the dialog is created, or its creation fails.
 */
#include "resources/control/ControlDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace st = plat::res::style;

// The edit keeps Return for new lines, as a value may hold several.
constexpr uint32_t kEditWantReturn = 0x1000u;
// The id that Return sends through the default button in most of these dialogs. It stands for the
// main action whatever the caption says: Open, Create, Archive, New Search or Proceed to Next
// Step.
constexpr uint32_t kOk = 1;
// Escape and the close box send this id too. Where a button with another caption carries it,
// closing the dialog counts as that choice: "No Protocol" in the protocol list and "Repeat Last
// Step" after a completed step.
constexpr uint32_t kCancel = 2;

// Return adds a line in the edit, so OK is reached by mouse or by Tab. The edit has no horizontal
// scrolling, so long lines wrap at its width.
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

// The two styles that every control here needs: without the child style it would not live inside
// the dialog, and without the visible style it would not be drawn.
constexpr uint32_t kChildVisible = st::kChild | st::kVisible;
constexpr uint32_t kLabel = kChildVisible | st::kStaticLeft;
// Single-line edit whose text may run past its width. The multi-line edits spell out their own
// styles, because horizontal auto-scroll would turn off their word wrap.
constexpr uint32_t kEdit = kChildVisible | st::kBorder | st::kTabStop | st::kEditAutoHScroll;
constexpr uint32_t kPush = kChildVisible | st::kTabStop | st::kPushButton;
// Give it to one button per dialog, as Return can press only one default.
constexpr uint32_t kDefault = kChildVisible | st::kTabStop | st::kDefPushButton;
constexpr uint32_t kCheck = kChildVisible | st::kTabStop | st::kAutoCheckBox;
// Carries neither group nor tab stop; the first button of a set adds both. In the search dialog
// "Whole Hierarchy" opens one set of three and "Do not search Fields" opens the next. The edits
// between "Value Between" and "Containing Text" must not get the group style, or the set would
// split there and both choices could be on at once.
constexpr uint32_t kRadio = kChildVisible | st::kAutoRadioButton;
// Not sorted, so rows keep the order in which they are added, which matters for the list of
// protocol steps. The notify style reports selections and double clicks to the dialog.
constexpr uint32_t kList =
    kChildVisible | st::kBorder | st::kTabStop | st::kVScroll | st::kListNotify;
// Lets the user pick an entry but not type one. The height in a row using this style includes the
// opened list: in the search dialog 80 units from y 23 reach down to 103, over the radio buttons,
// but the closed box covers only its own line.
constexpr uint32_t kDropList = kChildVisible | st::kTabStop | st::kVScroll | st::kComboDropDownList;
// The system menu brings the close box, which ends a dialog with the Cancel id.
constexpr uint32_t kModal =
    st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame | st::kDialogSetFont;
// For labels whose text is fixed. Texts that are filled in at run time, such as the version or the
// search counter, have ids of their own so that they can be found.
constexpr int32_t kNoId = -1;
// A tree with lines and buttons at every level, and the selection shown without the focus.
constexpr uint32_t kTree = kChildVisible | st::kBorder | st::kTabStop | 0x0027u;
// A list view of rows and columns with a header, one row chosen at a time.
constexpr uint32_t kGrid = kChildVisible | st::kBorder | st::kTabStop | 0x0001u | 0x0004u | 0x0008u;

// "About Tessark Control": the version and build beside their labels, and the maker's notice.
constexpr plat::res::DialogControlEntry kAboutControls[] = {
    {"Static", "Tessark Control, Version", kNoId, kLabel, 10, 10, 90, 8},
    {"Static", "", control_ids::kAboutVersion, kLabel, 102, 10, 110, 8},
    {"Static", "Build", kNoId, kLabel, 10, 22, 90, 8},
    {"Static", "", control_ids::kAboutBuild, kLabel, 102, 22, 110, 8},
    {"Static", "", control_ids::kAboutNotice, kLabel, 10, 36, 202, 16},
    {"Button", "OK", kOk, kDefault, 162, 58, 50, 14},
};

// "Open Database": the known root files, and what can be done with them.
constexpr plat::res::DialogControlEntry kOpenDatabaseControls[] = {
    {"Static", "Databases:", kNoId, kLabel, 7, 7, 200, 8},
    {"SysListView32", "", control_ids::kDatabaseList, kGrid, 7, 18, 240, 110},
    {"Button", "&Open", kOk, kDefault, 254, 18, 56, 14},
    {"Button", "Browse...", control_ids::kBrowseButton, kPush, 254, 36, 56, 14},
    {"Button", "&New...", control_ids::kNewDatabaseButton, kPush, 254, 54, 56, 14},
    {"Button", "Remove", control_ids::kRemoveDatabaseButton, kPush, 254, 72, 56, 14},
    {"Button", "Cancel", kCancel, kPush, 254, 114, 56, 14},
};

// "New Database": where, under what name, described how, from which template.
constexpr plat::res::DialogControlEntry kNewDatabaseControls[] = {
    {"Static", "Location:", kNoId, kLabel, 7, 9, 50, 8},
    {"Edit", "", control_ids::kDatabaseLocation, kEdit, 60, 7, 170, 12},
    {"Button", "...", control_ids::kBrowseButton, kPush, 234, 7, 16, 12},
    {"Static", "Name:", kNoId, kLabel, 7, 25, 50, 8},
    {"Edit", "", control_ids::kDatabaseName, kEdit, 60, 23, 190, 12},
    {"Static", "Description:", kNoId, kLabel, 7, 41, 50, 8},
    {"Edit", "", control_ids::kDescription, kEdit, 60, 39, 190, 12},
    {"Static", "Based on:", kNoId, kLabel, 7, 57, 50, 8},
    {"ListBox", "", control_ids::kTemplateList, kList, 60, 55, 190, 60},
    {"Button", "Create", kOk, kDefault, 146, 122, 50, 14},
    {"Button", "Cancel", kCancel, kPush, 200, 122, 50, 14},
};

// "Archive": the destination of a node's subtree and what stays behind.
constexpr plat::res::DialogControlEntry kArchiveControls[] = {
    {"Static", "", control_ids::kArchiveCaptionLine, kLabel, 7, 7, 246, 16},
    {"Static", "Choose destination path:", kNoId, kLabel, 7, 27, 200, 8},
    {"Edit", "", control_ids::kArchiveDestination, kEdit, 7, 38, 226, 12},
    {"Button", "...", control_ids::kBrowseButton, kPush, 237, 38, 16, 12},
    {"Button", "Leave subnodes in tree", control_ids::kLeaveSubnodes, kCheck, 7, 56, 200, 10},
    {"Button", "Remove all data files", control_ids::kRemoveDataFiles, kCheck, 7, 69, 200, 10},
    {"Button", "Archive", kOk, kDefault, 149, 86, 50, 14},
    {"Button", "Cancel", kCancel, kPush, 203, 86, 50, 14},
};

// "Search": the criteria of a search of the hierarchy.
constexpr plat::res::DialogControlEntry kSearchControls[] = {
    {"Static", "Search for:", kNoId, kLabel, 7, 9, 60, 8},
    {"Edit", "", control_ids::kSearchName, kEdit, 70, 7, 130, 12},
    {"Button", "Match Case", control_ids::kMatchCase, kCheck, 206, 8, 70, 10},
    {"Static", "Node type:", kNoId, kLabel, 7, 25, 60, 8},
    {"ComboBox", "", control_ids::kSearchNodeType, kDropList, 70, 23, 130, 80},
    {"Button", "Whole Hierarchy", control_ids::kScopeWhole, kRadio | st::kGroup | st::kTabStop, 7,
     42, 100, 10},
    {"Button", "Subtree of Active Node", control_ids::kScopeSubtree, kRadio, 7, 54, 100, 10},
    {"Button", "Current Results Only", control_ids::kScopeResults, kRadio, 7, 66, 100, 10},
    {"Button", "Do not search Fields", control_ids::kFieldNone, kRadio | st::kGroup | st::kTabStop,
     7, 84, 110, 10},
    {"Button", "Value Between", control_ids::kFieldBetween, kRadio, 7, 96, 70, 10},
    {"Edit", "", control_ids::kLowValue, kEdit, 80, 95, 40, 12},
    {"Edit", "", control_ids::kHighValue, kEdit, 124, 95, 40, 12},
    {"Button", "Containing Text: (* is wildcard)", control_ids::kFieldText, kRadio, 7, 110, 120,
     10},
    {"Edit", "", control_ids::kContainingText, kEdit, 130, 109, 146, 12},
    {"Static", "Available Fields in Selected Node", kNoId, kLabel, 7, 126, 200, 8},
    {"SysTreeView32", "", control_ids::kFieldList, kTree, 7, 136, 269, 54},
    {"Button", "New Search", kOk, kDefault, 118, 196, 76, 14},
    // Not the Cancel id: Escape and the close box end the page without a search.
    {"Button", "Continue Search", control_ids::kContinueSearch, kPush, 200, 196, 76, 14},
};

// "Results": the nodes found, one row each, a column per node type.
constexpr plat::res::DialogControlEntry kResultsControls[] = {
    {"SysListView32", "", control_ids::kResultList, kGrid, 7, 7, 269, 176},
    {"Button", "OK", kOk, kDefault, 172, 190, 50, 14},
    {"Button", "Cancel", kCancel, kPush, 226, 190, 50, 14},
};

// "Searching Tessark Hierarchy": the count of nodes visited, and Cancel.
constexpr plat::res::DialogControlEntry kProgressControls[] = {
    {"Static", "Searched:", kNoId, kLabel, 10, 10, 40, 8},
    {"Static", "0", control_ids::kSearchCounter, kLabel, 52, 10, 60, 8},
    {"Button", "Cancel", kCancel, kDefault, 62, 26, 50, 14},
};

// "Please Select Protocol".
constexpr plat::res::DialogControlEntry kSelectProtocolControls[] = {
    {"ListBox", "", control_ids::kProtocolList, kList, 7, 7, 186, 90},
    {"Button", "Use Selected", kOk, kDefault, 83, 104, 54, 14},
    {"Button", "No Protocol", kCancel, kPush, 141, 104, 52, 14},
};

// "Protocol Selection": the steps with their progress, the next step and the step's page.
constexpr plat::res::DialogControlEntry kProtocolSelectionControls[] = {
    {"ListBox", "", control_ids::kProtocolSteps, kList, 7, 7, 200, 100},
    {"Static", "Next Step Is:", kNoId, kLabel, 7, 113, 50, 8},
    {"Static", "", control_ids::kNextStep, kLabel, 60, 113, 147, 8},
    {"Button", "Go to Step", control_ids::kChooseStep, kDefault, 7, 126, 60, 14},
    {"Button", "Exit Protocol", control_ids::kExitProtocol, kPush, 147, 126, 60, 14},
    // The step's web page, laid out as a page.
    {"TessarkStepPage", "", control_ids::kStepPage, kChildVisible | st::kBorder, 214, 7, 200, 133},
};

// "Next step in Protocol": the step just done, its description and a value to choose.
constexpr plat::res::DialogControlEntry kProceedProtocolControls[] = {
    {"Static", "You have completed step:", kNoId, kLabel, 7, 9, 90, 8},
    {"Edit", "", control_ids::kCompletedStep, kEdit | st::kEditReadOnly, 100, 7, 120, 12},
    {"Static", "Description:", kNoId, kLabel, 7, 25, 90, 8},
    {"Edit", "", control_ids::kDescription, kEdit, 100, 23, 120, 12},
    {"Static", "", control_ids::kValueLabel, kLabel, 7, 41, 90, 8},
    {"ComboBox", "", control_ids::kValueChoice, kDropList, 100, 39, 120, 80},
    {"Button", "Proceed to Next Step", kOk, kDefault, 7, 60, 100, 14},
    {"Button", "Repeat Last Step", kCancel, kPush, 120, 60, 100, 14},
};

// The comment of a zip archive and whether movies stay out of it.
constexpr plat::res::DialogControlEntry kZipCommentControls[] = {
    {"Static", "Comment:", kNoId, kLabel, 7, 7, 60, 8},
    {"Edit", "", control_ids::kZipComment,
     kChildVisible | st::kBorder | st::kTabStop | st::kVScroll | st::kEditMultiLine |
         st::kEditAutoVScroll | kEditWantReturn,
     7, 18, 200, 50},
    {"Button", "Ignore *.avi", control_ids::kIgnoreAvi, kCheck, 7, 73, 100, 10},
    {"Button", "OK", kOk, kDefault, 103, 88, 50, 14},
    {"Button", "Cancel", kCancel, kPush, 157, 88, 50, 14},
};

// Wraps a control table in the common modal frame. The caption is kept as a pointer or view and
// the controls as a span, so pass literals and the static tables above, not temporaries. The size
// is in dialog units and must leave room for the lowest and rightmost controls: "Archive" ends at
// 203 + 50 and 86 + 14, and with 7 units of margin that gives 260 by 107.
constexpr plat::res::DialogEntry Modal(const char* caption, int16_t cx, int16_t cy,
                                       std::span<const plat::res::DialogControlEntry> controls) {
  // Fields not named here, such as the font, take the defaults of DialogEntry. Designated
  // initializers must follow the order in which the fields are declared, so reordering that type
  // stops this from compiling.
  return {.style = kModal, .cx = cx, .cy = cy, .caption = caption, .controls = controls};
}

// Three entries do not go through the helper. The progress window leaves out the system menu and
// thus the close box, so its Cancel button, which is also the default, is the visible way to stop;
// Return therefore cancels the search as well. The property page is a child window without a frame
// and with no controls, since it is placed inside another window. The text entry dialog spells out
// the same styles that the helper applies.
constexpr plat::res::DialogResource kDialogs[] = {
    {control_ids::kDialogAbout, Modal("About Tessark Control", 220, 80, kAboutControls)},
    {control_ids::kDialogOpenDatabase, Modal("Open Database", 317, 135, kOpenDatabaseControls)},
    {control_ids::kDialogNewDatabase, Modal("New Database", 257, 143, kNewDatabaseControls)},
    {control_ids::kDialogArchive, Modal("Archive", 260, 107, kArchiveControls)},
    {control_ids::kDialogSearch, Modal("Search", 283, 217, kSearchControls)},
    {control_ids::kDialogResults, Modal("Results", 283, 211, kResultsControls)},
    {control_ids::kDialogProgress,
     {.style = st::kPopup | st::kCaption | st::kDialogSetFont,
      .cx = 174,
      .cy = 47,
      .caption = "Searching Tessark Hierarchy",
      .controls = kProgressControls}},
    {control_ids::kDialogSelectProtocol,
     Modal("Please Select Protocol", 200, 125, kSelectProtocolControls)},
    {control_ids::kDialogProtocolSelection,
     Modal("Protocol Selection", 421, 147, kProtocolSelectionControls)},
    {control_ids::kDialogProceedProtocol,
     Modal("Next step in Protocol", 227, 81, kProceedProtocolControls)},
    {control_ids::kDialogZipComment, Modal("Export To Zip", 214, 109, kZipCommentControls)},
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

// The span covers static constants, so it can be kept for the whole run and read from several
// threads without locking.
std::span<const plat::res::DialogResource> control_dialogs() { return kDialogs; }

}  // namespace resources
