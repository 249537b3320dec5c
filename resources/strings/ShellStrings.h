#pragma once
// String ids of the application shell: the main frame's bars and clipboard format, the script
// buttons, the start-up warnings, the report-opening texts and the report's undoable edits.

#include <cstdint>

namespace resources::ids {

// The main frame.
inline constexpr uint32_t kShellFormatBarTitle = 52004;
inline constexpr uint32_t kShellClipboardFormat = 52010;
inline constexpr uint32_t kShellUnassignedScript = 52065;
inline constexpr uint32_t kShellClipboardBusy = 51406;
inline constexpr uint32_t kShellNoPanes = 36600;
// The message of a hyperlink copied without an open report (a number of this program's own).
inline constexpr uint32_t kShellDocumentError = 51499;
// Script buttons.
inline constexpr uint32_t kShellScriptTitleCaption = 52533;
inline constexpr uint32_t kShellDeleteScript = 52534;
inline constexpr uint32_t kShellAssignActiveScript = 52727;
inline constexpr uint32_t kShellAssignFixedScript = 52728;
// The texts that go with a copied hyperlink.
inline constexpr uint32_t kShellCopyLinkText = 52577;
inline constexpr uint32_t kShellLinkTextExists = 52578;
// A layout captured as a hyperlink with no text pane to place it in.
inline constexpr uint32_t kShellTextViewNeeded = 52531;
// Start-up.
inline constexpr uint32_t kShellCommonControlsTooOld = 52521;
// Opening reports.
inline constexpr uint32_t kShellOpenReportTitle = 52009;
inline constexpr uint32_t kShellReportAlreadyOpen = 52093;
inline constexpr uint32_t kShellReportPathPrompt = 52508;
inline constexpr uint32_t kShellNewReportTitle = 52008;
// The report folder: opening, reading and saving.
inline constexpr uint32_t kShellTemporaryName = 52064;
inline constexpr uint32_t kShellReportFolderExists = 52500;
inline constexpr uint32_t kShellCreateReportFailed = 51407;
inline constexpr uint32_t kShellReportFileMissing = 51451;
inline constexpr uint32_t kShellDataFileMissing = 51452;
inline constexpr uint32_t kShellOpeningReport = 52519;
inline constexpr uint32_t kShellReadingData = 52523;
inline constexpr uint32_t kShellSavingReport = 52520;
inline constexpr uint32_t kShellSavingData = 52522;
inline constexpr uint32_t kShellNotEnoughSpace = 51460;
inline constexpr uint32_t kShellSaveFailed = 52524;
inline constexpr uint32_t kShellReportFileReadOnly = 52525;
inline constexpr uint32_t kShellDataFileReadOnly = 52526;
inline constexpr uint32_t kShellCopyFileFailed = 51430;
// "%s": a page kept in the report; "%s": the files it shows that could not be copied there.
inline constexpr uint32_t kShellPageFilesNotCopied = 52988;
// A temporary file of the save that could not be made, with the system's reason.
inline constexpr uint32_t kShellCannotWriteFile = 52527;
// Where a text too long to be stored stands: the folder, by its names from the report's top.
inline constexpr uint32_t kShellTextTooLongIn = 53691;
// A save whose report folder is gone or cannot be entered, with the folder and the reason.
inline constexpr uint32_t kShellReportFolderUnusable = 52529;
// A report another running program has open: the folder, that program, its process and host.
inline constexpr uint32_t kShellReportOpenElsewhere = 52530;
// A text shown in a pane whose file holds no rich text the pane can read; the file is kept.
inline constexpr uint32_t kShellTextFileUnreadable = 53694;
// The person's typing saved over such a file: the file, and the name its bytes are kept under.
inline constexpr uint32_t kShellTextFileKeptAside = 53731;
// A path given on the command line or dropped on the main window that names no report.
inline constexpr uint32_t kShellNotAReport = 52532;
// The report's undoable event edits: their descriptions, the question for a new event's name
// and its refusal.
inline constexpr uint32_t kOperationMoveEvent = 52454;
inline constexpr uint32_t kOperationRemoveEvent = 52458;
inline constexpr uint32_t kOperationAddEvent = 52459;
inline constexpr uint32_t kEnterEventName = 52537;
inline constexpr uint32_t kEventNameNotUnique = 52538;
// A new event where the context already has one: the context, the time.
inline constexpr uint32_t kEventTimeTaken = 52536;

// Dialog templates of the main frame's dialog bars.
inline constexpr uint32_t kDialogTimeBar = 135;
inline constexpr uint32_t kDialogDataBar = 139;
// "Enter text": a prompt above one line of text.
inline constexpr uint32_t kDialogEnterText = 152;
inline constexpr int32_t kEnterTextEditControl = 1026;
inline constexpr int32_t kEnterTextPromptControl = 1288;
// "Set Real Time Engine IP Address": the address in one edit field.
inline constexpr uint32_t kDialogRealTimeAddress = 225;
inline constexpr int32_t kRealTimeAddressEditControl = 1026;

// The splash and About windows, and the format bar.
inline constexpr uint32_t kShellVersion = 52033;
inline constexpr uint32_t kShellRevision = 52038;
inline constexpr uint32_t kShellUsesDirect3D = 52528;
inline constexpr uint32_t kShellParserAttribution = 53108;
inline constexpr uint32_t kShellParserLegalNotice = 53109;
inline constexpr uint32_t kShellParserName = 53111;
inline constexpr uint32_t kShellInvalidNumber = 52060;
inline constexpr uint32_t kShellInvalidFontSize = 52061;

// Saving under another name, and the folder chooser.
inline constexpr uint32_t kShellSaveReportTitle = 52013;
inline constexpr uint32_t kShellReportNamePrompt = 52507;
inline constexpr uint32_t kShellCreateFolderQuestion = 52506;
inline constexpr uint32_t kShellCreateFolderFailed = 51435;
inline constexpr uint32_t kDialogChooseFolder = 170;
// The About dialogs: the program's (100) and the XML parser's (260).
inline constexpr uint32_t kDialogAbout = 100;
inline constexpr uint32_t kDialogAboutParser = 260;
// Connect Analogue: the CAR file's filter and its absence.
inline constexpr uint32_t kShellCarFileFilter = 51717;
inline constexpr uint32_t kShellCarFileMissing = 52598;
// The parser's version line (a number of this program's own).
inline constexpr uint32_t kShellParserVersion = 53110;
// The Window menu's last item while more reports are open than it lists, and the dialog it opens
// with every open report ("Select Window": the list, OK and Cancel).
inline constexpr uint32_t kShellMoreWindows = 53781;
inline constexpr uint32_t kDialogSelectWindow = 297;
inline constexpr int32_t kSelectWindowList = 1001;

}  // namespace resources::ids
