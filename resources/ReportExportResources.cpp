/*
 * Supplies the texts and dialogs used when a report is exported, when its trials go to workbooks
 * and when a report is based on a template. Everything is constant data: shared style sets feed
 * the control tables, the control tables feed the dialog table, and two accessors return the
 * string and dialog tables as spans. install_program_resources() adds both to the program's
 * module, after which they are found by id. What the dialogs do with their controls is therefore
 * tied to this data only through the ids.
 */
#include "resources/ReportExportResources.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// Shared by the three dialogs below. kDialogSetFont says that the template carries a font, so it
// belongs together with the size 8 and the face name in each entry. Dialog units scale with that
// font, so changing it also changes the size of the dialog and of its controls on screen.
constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;
// For the OK button, one in each dialog: the default button is the one Enter presses, so a second
// one in the same dialog would make Enter ambiguous. Its id 1 and Cancel's id 2 are the standard
// Win32 command ids, and Esc sends 2 as well.
constexpr uint32_t kOkButton =
    style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton;
// Differs from kOkButton only in the last flag. Cancel uses it too, so that it does not compete
// with OK for the Enter key.
constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop | style::kPushButton;
// The base of the three list views. A control class keeps its own flags in the low 16 bits of the
// style, so each list adds its bits there with OR. Those numbers hold for SysListView32 alone: the
// same value on a tree view means something else.
constexpr uint32_t kList = style::kChild | style::kVisible | style::kBorder | style::kTabStop;

// The number and order of the %s marks are a contract with the code that formats a text:
// kExportSucceeded takes the report first and the destination second, so a translation that swaps
// them would swap the values. In the two file filters a bar separates the description from its
// pattern and a double bar ends the list, so the bars must stay as they are.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kExportRtfTextPane,
     "Cannot export report: The text pane %s is set to export as an RTF.\nEnsure all text panes "
     "have this option switched off in the Text View menu."},
    {ids::kExportViewerMissing,
     "Could not find viewer executable!\nWould you like to browse for it?"},
    {ids::kExportExecutableFilter, "Executable Files (*.exe)|*.exe||"},
    {ids::kExportArchiverMissing,
     "Could not find compression executable.\nWould you like to browse for it?"},
    {ids::kExportFolderTitle, "Export Report to Directory"},
    {ids::kExportFolderPrompt, "Export Folder:"},
    {ids::kExportNewFolderPrompt, "New Folder:"},
    {ids::kExportCreateFolderFailed, "Error! Could not create directory."},
    {ids::kExportCopyFailed,
     "Warning, failed to copy\n%s\nThe exported report may not work properly!"},
    {ids::kExportSucceeded, "Report %s exported successfully to\n%s"},
    {ids::kExportArchiverFailed,
     "The compression program %s did not finish its work (%s).\nNo archive was written."},
    {ids::kExportAutomaticNameRefused,
     "The automatic report name\n%s\nis not a folder name. Please choose the export folder."},
    {ids::kExportIncomplete, "Report %s was not exported completely to\n%s"},
    {ids::kExportReplaceArchive, "%s already exists.\nDo you want to replace it?"},
    {ids::kTemplateFilter, "Template Files (*.tpl)|*.tpl||"},
    {ids::kTemplateNotFound, "Could not locate template\n%s\nPlease specify another template."},
    {ids::kTemplateAskForNewReport,
     "Would you like to base the new\nreport on a Valdrin Template?"},
    {ids::kTemplateNoTextView, "No open text view!\nCannot save template."},
    {ids::kTemplateNoTextData, "Error! Cannot find text data!\nOperation failed."},
    {ids::kTemplateCreateFailed, "Failed to create template file!"},
    {ids::kTemplateTextSaveFailed, "Could not save the template text file! Operation failed."},
    {ids::kTemplateTextPaneFailed,
     "Could not create text pane!\nTermplate creation failed.\nCheck folder for write protect"},
    {ids::kTemplateReportNodeType, "REPORT"},
    {ids::kTemplateTextNameRefused,
     "The template names the text file\n%s\noutside the report folder.\nTemplate creation "
     "failed."},
    {ids::kTemplatePanesUnreadable,
     "The panes of the template\n%s\ncould not be read:\n%s\nThe new report starts with its "
     "text pane only."},
    {ids::kTemplateUnreadable, "The template\n%s\ncould not be read:\n%s"},
    {ids::kTemplateFilesMissing,
     "The template\n%s\nnames files that are not there:\n%s\nThe new report shows nothing of "
     "them."},
    {ids::kExcelFolderMissing, "Export Directory not found !"},
    {ids::kExcelReplaceWorkbook, "The workbook\n%s\nexists already. Replace it?"},
    {ids::kTemplateSetupCountColumn, "Files to Import"},
    {ids::kTemplateSetupFileColumn, "Template File Name"},
};

// The rules: one row per number of trials with its template; the buttons below edit the rows.
constexpr plat::res::DialogControlEntry kTemplateSetupControls[] = {
    {"SysListView32", "", ids::kTemplateSetupList,
     kList | 0x0001u /* report */ | 0x0004u /* single selection */ | 0x0008u /* show always */, 7,
     7, 300, 120},
    {"Button", "Add", ids::kTemplateSetupAdd, kButton, 7, 133, 50, 14},
    {"Button", "Remove", ids::kTemplateSetupRemove, kButton, 61, 133, 50, 14},
    {"Button", "Edit", ids::kTemplateSetupEdit, kButton, 115, 133, 50, 14},
    {"Button", "OK", 1, kOkButton, 203, 133, 50, 14},
    {"Button", "Cancel", 2, kButton, 257, 133, 50, 14},
};

// The report's folders and texts, each with a check box that makes it a placeholder; the
// placeholder name of the selected one and, for a top-level folder, its import rules.
constexpr plat::res::DialogControlEntry kPlaceholderControls[] = {
    {"SysTreeView32", "", ids::kPlaceholderTree,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | 0x0027u, 7, 7, 180, 150},
    {"Static", "Placeholder Name", 1449, style::kChild | style::kVisible | style::kStaticLeft, 193,
     9, 60, 8},
    {"Edit", "", 1446,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     255, 7, 98, 12},
    {"SysListView32", "", ids::kPlaceholderRules, kList | 0x0001u | 0x0004u | 0x0008u, 199, 36, 148,
     96},
    {"Button", "Add...", 3, kButton, 199, 137, 46, 14},
    {"Button", "Edit...", 5, kButton, 250, 137, 46, 14},
    {"Button", "Delete", 4, kButton, 301, 137, 46, 14},
    // After what it frames, so that it stays below them.
    {"Button", "Tessark Import Rules", 1450, style::kChild | style::kVisible | style::kGroupBox,
     193, 24, 160, 133},
    {"Button", "OK", 1, kOkButton, 249, 163, 50, 14},
    {"Button", "Cancel", 2, kButton, 303, 163, 50, 14},
};

// The report's trials, each with a check box, and the folder the workbooks go to.
constexpr plat::res::DialogControlEntry kTrialsToExportControls[] = {
    {"SysListView32", "", ids::kTrialsToExportList, kList | 0x0001u | 0x0008u | 0x4000u, 7, 7, 200,
     110},
    {"Static", "Export Folder:", -1, style::kChild | style::kVisible | style::kStaticLeft, 7, 124,
     50, 8},
    {"Edit", "", ids::kTrialsToExportFolder,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     60, 122, 125, 14},
    {"Button", "...", ids::kTrialsToExportBrowse, kButton, 189, 122, 18, 14},
    {"Button", "OK", 1, kOkButton, 103, 143, 50, 14},
    {"Button", "Cancel", 2, kButton, 157, 143, 50, 14},
};

// Width and height follow from the last button plus a margin of 7. In "Select Trials to Export"
// Cancel starts at 157 and is 50 wide, giving 207 + 7 = 214; it starts at 143 and is 14 high,
// giving 157 + 7 = 164. When controls move, these two numbers have to move with them.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogTrialsToExport,
     {kDialogStyle, 0, 0, 0, 214, 164, "Select Trials to Export", 8, "MS Sans Serif",
      kTrialsToExportControls, 0}},
    {ids::kDialogTemplateSetup,
     {kDialogStyle, 0, 0, 0, 314, 154, "Automatic Template Generation Setup", 8, "MS Sans Serif",
      kTemplateSetupControls, 0}},
    {ids::kDialogPlaceholders,
     {kDialogStyle, 0, 0, 0, 360, 184, "Select placeholders", 8, "MS Sans Serif",
      kPlaceholderControls, 0}},
};

}  // namespace

// The tables have static storage, so the spans returned here and below stay valid for the whole
// run and nobody has to free or copy them.
std::span<const plat::res::StringEntry> report_export_strings() { return kStrings; }
std::span<const plat::res::DialogResource> report_export_dialogs() { return kDialogs; }

}  // namespace resources
