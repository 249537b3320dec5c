/*
 * Defines the texts and two dialog layouts used when a report goes to Word or data goes to an
 * Excel workbook, all as compile-time constants. The style constants at the top combine window
 * flags per control kind, the control arrays use them, and kDialogs ties each array to a dialog
 * id, caption and size. Two functions hand the tables out as spans, so a reader finds a text or
 * layout by its id. Positions are in dialog units, which scale with the dialog's font, and the
 * order of the controls is also their Tab order.
 */
#include "resources/OfficeExportResources.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// kDialogSetFont is what makes the point size and face name in kDialogs count. Without it a Win32
// template carries no font, and every dialog unit would be measured against another one.
constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;
// The default push button is the one Enter presses while no other button has the focus, so a
// dialog should hold one at most.
constexpr uint32_t kOkButton =
    style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton;
constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop | style::kPushButton;
// An auto check box flips its own mark when clicked, so the dialog code needs to read the state
// but not toggle it.
constexpr uint32_t kCheck =
    style::kChild | style::kVisible | style::kTabStop | style::kAutoCheckBox;
// kEditAutoHScroll lets the text run past the visible width; without it typing would stop at the
// right edge of a 40-unit box.
constexpr uint32_t kEdit =
    style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll;
constexpr uint32_t kLabel = style::kChild | style::kVisible | style::kStaticLeft;
constexpr uint32_t kGroup = style::kChild | style::kVisible | style::kGroupBox;
// Has no horizontal scrolling flag, so long log lines wrap at the edge and kVScroll reaches the
// rest. Read-only text can still be selected and copied.
constexpr uint32_t kLogEdit = style::kChild | style::kVisible | style::kBorder | style::kTabStop |
                              style::kVScroll | style::kEditMultiLine | style::kEditReadOnly;

// Entries are grouped by subject, not sorted by id: 52570 stands before 52569. Each %s needs one
// string argument, in the order of the text. kOfficeFileNotReplaceable takes the path, then a
// reason: report.xlsx with kOfficeFileReadOnly gives "The file", "report.xlsx", "is read-only: it
// was not replaced...". kOfficeFileOpenBy has a %s of its own, to be filled before it is used as
// that reason. The filters pair a description with a pattern, split by bars and ended by two.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kWordNeedsTextView, "Cannot Export to Word unless a Text View is visible!"},
    {ids::kWordTemplateInaccessible,
     "Could not start Word! Export failed!\nCould not access template %s."},
    {ids::kWordLocationNotFound,
     "Export location \"%s\"\nin link \"%s\" not found!\nHyperlink exported at end of document."},
    {ids::kLogFileFilter, "Log Files (*.log)|*.log||"},
    {ids::kWordExportFailed, "Export to Word failed!\n%s"},
    {ids::kWordDocumentFilter, "Word Documents (*.docx)|*.docx||"},
    {ids::kWordSaveTitle, "Save Word Report"},
    {ids::kLogSaveFailed, "The log could not be saved to\n%s"},
    {ids::kExcelWritingData, "Writing data to Excel"},
    {ids::kExcelWorkbookFilter, "Excel Workbooks (*.xlsx)|*.xlsx||"},
    {ids::kExcelSaveTitle, "Send To Excel"},
    {ids::kExcelNothingToWrite,
     "Nothing to write: the data hold none of the values the Excel template asks for "
     "(temporal parameters need gait events).\nNo workbook was written: "},
    {ids::kExcelTrialsNotWritten, "No workbook was written for these trials:\n%s"},
    {ids::kExcelFootMarkersMissing,
     "\nThis trial lacks the foot markers %s that Analysis > Properties names: its temporal "
     "parameters other than cadence, stride time and foot off cannot be worked out."},
    {ids::kOfficeFileNotReplaceable,
     "The file\n%s\n%s: it was not replaced, and nothing was written to it."},
    {ids::kOfficeFileReadOnly, "is read-only"},
    {ids::kOfficeFileOpenBy, "is open in another program (%s); close it there first"},
    {ids::kOfficeFileOpen, "is open in another program; close it there first"},
};

// Width, height and scale of each kind of picture, the scale boxes under their own heading.
constexpr plat::res::DialogControlEntry kExportToWordControls[] = {
    {"Button", "Image Sizes (pixels)", -1, kGroup, 7, 7, 236, 92},
    {"Static", "Width", -1, kLabel, 95, 18, 40, 8},
    {"Static", "Height", -1, kLabel, 140, 18, 40, 8},
    {"Static", "Scale Factor (%)", ids::kWordScaleHeading, kLabel, 185, 18, 55, 8},
    {"Static", "Graph Thumbnails", -1, kLabel, 14, 30, 78, 8},
    {"Edit", "", ids::kWordThumbnailWidth, kEdit, 95, 28, 40, 12},
    {"Edit", "", ids::kWordThumbnailHeight, kEdit, 140, 28, 40, 12},
    {"Edit", "", ids::kWordThumbnailScale, kEdit, 185, 28, 40, 12},
    {"Static", "Graph Panes", -1, kLabel, 14, 46, 78, 8},
    {"Edit", "", ids::kWordGraphWidth, kEdit, 95, 44, 40, 12},
    {"Edit", "", ids::kWordGraphHeight, kEdit, 140, 44, 40, 12},
    {"Edit", "", ids::kWordGraphScale, kEdit, 185, 44, 40, 12},
    {"Static", "Workspace Panes", -1, kLabel, 14, 62, 78, 8},
    {"Edit", "", ids::kWordWorkspaceWidth, kEdit, 95, 60, 40, 12},
    {"Edit", "", ids::kWordWorkspaceHeight, kEdit, 140, 60, 40, 12},
    {"Edit", "", ids::kWordWorkspaceScale, kEdit, 185, 60, 40, 12},
    {"Static", "Movie Panes", -1, kLabel, 14, 78, 78, 8},
    {"Edit", "", ids::kWordMovieWidth, kEdit, 95, 76, 40, 12},
    {"Edit", "", ids::kWordMovieHeight, kEdit, 140, 76, 40, 12},
    {"Edit", "", ids::kWordMovieScale, kEdit, 185, 76, 40, 12},
    {"Button", "Scale Bitmaps in Word Report (using Scale Factors)", ids::kWordScaleBitmaps, kCheck,
     7, 104, 236, 10},
    {"Static", "Text Output Location Keyword:", -1, kLabel, 7, 122, 110, 8},
    {"Edit", "", ids::kWordTextKeyword, kEdit, 120, 120, 123, 12},
    {"Static", "Header Text:", -1, kLabel, 7, 138, 110, 8},
    {"Edit", "", ids::kWordHeaderText, kEdit, 120, 136, 123, 12},
    {"Static", "Footer Text:", -1, kLabel, 7, 154, 110, 8},
    {"Edit", "", ids::kWordFooterText, kEdit, 120, 152, 123, 12},
    {"Static", "Word Template (leave blank for default):", -1, kLabel, 7, 170, 236, 8},
    {"Edit", "", ids::kWordTemplate, kEdit, 7, 181, 236, 12},
    {"Button", "Export", 1, kOkButton, 139, 200, 50, 14},
    {"Button", "Cancel", 2, kButton, 193, 200, 50, 14},
};

// Enter closes the log through OK, as Save is a plain button. The right edges agree: 7 + 296 and
// 253 + 50 both give 303, 7 short of the dialog's width of 310.
constexpr plat::res::DialogControlEntry kLogControls[] = {
    {"Edit", "", ids::kLogText, kLogEdit, 7, 7, 296, 150},
    {"Button", "Save", ids::kLogSave, kButton, 199, 162, 50, 14},
    {"Button", "OK", 1, kOkButton, 253, 162, 50, 14},
};

// The sizes are worked out by hand from the controls: in the Word dialog the buttons end at 200 +
// 14 = 214, and a margin of 7 gives the height 221. A row added there means moving the buttons and
// raising this height.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogExportToWord,
     {kDialogStyle, 0, 0, 0, 250, 221, "Export Report to Word", 8, "MS Sans Serif",
      kExportToWordControls, 0}},
    {ids::kDialogLogResult,
     {kDialogStyle, 0, 0, 0, 310, 183, "Log", 8, "MS Sans Serif", kLogControls, 0}},
};

}  // namespace

// The span's length comes from the array, so a new row in kStrings needs no count changed.
std::span<const plat::res::StringEntry> office_export_strings() { return kStrings; }
// Views static storage, so the span and the control arrays behind it stay valid for the whole run.
std::span<const plat::res::DialogResource> office_export_dialogs() { return kDialogs; }

}  // namespace resources
