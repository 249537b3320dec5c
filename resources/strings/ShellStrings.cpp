/*
 * Collects the application shell's texts in one constant table and gives callers a read-only view
 * of it. The texts cover the main frame, script buttons, opening and saving reports, event edits,
 * and the splash and About windows. Many rows are format patterns whose arguments come from the
 * code that shows the message, so a change to a placeholder here has to be matched there. The ids
 * of dialogs and controls that share the header have no rows, since they name templates and
 * controls rather than texts.
 */
#include "resources/strings/ShellStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// The order and type of placeholders are a contract with the formatting code, and the compiler
// cannot check it across the id. The message about a report open elsewhere takes folder, program,
// process number and host, with the process alone as an integer. The version message takes the
// found version as text and the minimum as a floating-point number with two decimals, so 5.8 is
// shown as "5.80". The time of an event already taken is text, so the caller chooses its
// precision. In the CAR filter, bars separate the description from its pattern and the double bar
// ends the list.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kShellFormatBarTitle, "Formatting"},
    {ids::kShellClipboardFormat, "ValdrinClipboard"},
    {ids::kShellUnassignedScript, "Unassigned Script %d"},
    {ids::kShellClipboardBusy, "Could not open clipboard!"},
    {ids::kShellNoPanes, "<No Panes>"},
    {ids::kShellDocumentError, "DOCUMENT ERROR!!!"},
    {ids::kShellScriptTitleCaption, "Enter Script Title:"},
    {ids::kShellDeleteScript, "This will delete the Script irrevocably!\nDo you want to continue?"},
    {ids::kShellAssignActiveScript, "Assign Active Trial Hyperlink to Script %d - please name :-"},
    {ids::kShellAssignFixedScript, "Assign Fixed Trial Hyperlink to Script %d - please name :-"},
    {ids::kShellCopyLinkText,
     "The hyperlink references the text object\n\"%s\"\nWould you like to copy the text?"},
    {ids::kShellLinkTextExists,
     "The pasted operation has a text object called\n\"%s\"\nYou already have a text object "
     "with that name.\nThis object will NOT be overwritten!"},
    {ids::kShellTextViewNeeded, "A text view is needed for the hyperlink!"},
    {ids::kShellCommonControlsTooOld,
     "Your version %s of Comctl32.dll is too old.\nMinimum version %2.2f required\n"
     "Please contact the supplier of this program for assistance."},
    {ids::kShellOpenReportTitle, "Open Report"},
    {ids::kShellReportAlreadyOpen, "Report already open!"},
    {ids::kShellReportPathPrompt, "Report Path:"},
    {ids::kShellTemporaryName, "tmp"},
    {ids::kShellReportFolderExists, "Report folder already exists! Overwrite contents?"},
    {ids::kShellCreateReportFailed, "Failed to create report!\nInvalid report name or disk full."},
    {ids::kShellReportFileMissing, "Could not find Valdrin Report File\n%s\nOperation terminated."},
    {ids::kShellDataFileMissing, "Could not find Valdrin Data File\n%s\nOperation terminated."},
    {ids::kShellOpeningReport, "Opening Report"},
    {ids::kShellReadingData, "Reading Data"},
    {ids::kShellSavingReport, "Saving Report"},
    {ids::kShellSavingData, "Saving Data"},
    {ids::kShellNotEnoughSpace,
     "Not enough space on the hard disk!\nRequire %d, but only %d bytes available!"},
    {ids::kShellSaveFailed, "Failed to save report!"},
    {ids::kShellNewReportTitle, "New Report"},
    {ids::kShellCopyFileFailed, "Could not copy file from source path to destination path:"},
    {ids::kShellPageFilesNotCopied,
     "The page %s could not be kept whole in the report folder: these files could not be "
     "copied there, and the report will not show them:\n%s"},
    {ids::kShellReportFileReadOnly, "Failed to save report!\nReport file %s is read only."},
    {ids::kShellDataFileReadOnly, "Failed to save report!\nData file %s is read only."},
    {ids::kShellCannotWriteFile, "Failed to save report!\nFile %s could not be written:\n%s"},
    {ids::kShellTextTooLongIn, "It stands in the data folder %s."},
    {ids::kShellReportFolderUnusable,
     "Failed to save report!\nReport folder %s cannot be used:\n%s"},
    {ids::kShellReportOpenElsewhere,
     "Report already open!\nThe report %s is open in %s (process %d on %s)."},
    {ids::kShellNotAReport, "%s is not a report folder and was not opened."},
    {ids::kShellTextFileUnreadable,
     "The text file %s holds no rich text that can be shown.\nThe file is left as it is."},
    {ids::kShellTextFileKeptAside,
     "The text file %s held no rich text that could be shown.\nIts bytes are kept as %s, and the "
     "text typed in its pane takes its place."},
    {ids::kOperationMoveEvent, "Move Event"},
    {ids::kOperationRemoveEvent, "Remove Event"},
    {ids::kOperationAddEvent, "Add Event"},
    {ids::kEnterEventName, "Enter Event Name"},
    {ids::kEventNameNotUnique, "Name is not unique! Please try again."},
    {ids::kEventTimeTaken, "%s already has an event at %s s. No event was added."},
    {ids::kShellVersion, "Version"},
    {ids::kShellRevision, "Revision"},
    {ids::kShellUsesDirect3D, "Uses Direct 3D for 3D graphics"},
    {ids::kShellParserAttribution,
     "This product includes software developed by the Apache Software Foundation "
     "(http://www.apache.org/)."},
    {ids::kShellParserLegalNotice,
     "Copyright (c) 1999-2010 The Apache Software Foundation. Licensed under the Apache "
     "License, Version 2.0."},
    {ids::kShellParserName, "Xerces-C++"},
    {ids::kShellInvalidNumber, "Invalid number!"},
    {ids::kShellInvalidFontSize, "Invalid font size!"},
    {ids::kShellSaveReportTitle, "Save Report"},
    {ids::kShellReportNamePrompt, "Report Name:"},
    {ids::kShellCreateFolderQuestion, "Directory not found. Create?"},
    {ids::kShellCreateFolderFailed, "Error! Could not create directory!"},
    {ids::kShellParserVersion, "Version %s"},
    {ids::kShellCarFileFilter, "CAR Files (*.CAR)|*.CAR||"},
    {ids::kShellCarFileMissing, "CAR file named\n\n%s\n\nnot found. Connection failed!"},
    {ids::kShellMoreWindows, "&More Windows..."},
};
}  // namespace

// The span points at the table itself and copies nothing. The table is constant and has static
// storage, so the view stays valid until the program ends and a caller has nothing to free. Its
// length comes from the array, so a row added above is included without a count to update. The
// return type is named through StringTables.h, because ShellStrings.h declares ids alone; dropping
// that include would leave both the entry type and the span undeclared here.
std::span<const plat::res::StringEntry> shell_strings() { return kStrings; }

}  // namespace resources
