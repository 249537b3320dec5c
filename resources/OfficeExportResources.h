#pragma once
// The Office files of a report: the Word export's messages, "Export Report to Word" (211) and the
// log viewer "Log" (169) with the ids of their controls, and the messages of sending data to a
// workbook from the data bar.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
// Messages of the Word export.
inline constexpr uint32_t kWordNeedsTextView = 51457;
inline constexpr uint32_t kWordTemplateInaccessible = 52570;
inline constexpr uint32_t kWordLocationNotFound = 52569;
inline constexpr uint32_t kLogFileFilter = 52615;
// The document cannot be made, a picture or text cannot be put in, or the file cannot be saved:
// the cause follows.
inline constexpr uint32_t kWordExportFailed = 54310;
inline constexpr uint32_t kWordDocumentFilter = 54311;
inline constexpr uint32_t kWordSaveTitle = 54312;
inline constexpr uint32_t kLogSaveFailed = 54313;

// Sending data to a workbook.
inline constexpr uint32_t kExcelWritingData = 52502;
inline constexpr uint32_t kExcelWorkbookFilter = 54314;
inline constexpr uint32_t kExcelSaveTitle = 54315;
// A workbook would hold nothing of the data: none of the values its template asks for is there.
// The workbook's path follows.
inline constexpr uint32_t kExcelNothingToWrite = 54316;
// After "Send Trials to Excel": the trials whose workbooks were not written, one a line.
inline constexpr uint32_t kExcelTrialsNotWritten = 54317;
// After kExcelNothingToWrite, for a trial without the foot markers the temporal options name:
// the names it lacks.
inline constexpr uint32_t kExcelFootMarkersMissing = 54318;
// A workbook or document that is there may not be replaced: the file's path and why (one of
// the three reasons below).
inline constexpr uint32_t kOfficeFileNotReplaceable = 54319;
inline constexpr uint32_t kOfficeFileReadOnly = 54320;
// The person and computer the office suite's lock names.
inline constexpr uint32_t kOfficeFileOpenBy = 54321;
inline constexpr uint32_t kOfficeFileOpen = 54322;

// "Export Report to Word".
inline constexpr uint32_t kDialogExportToWord = 211;
inline constexpr int32_t kWordThumbnailWidth = 1193;
inline constexpr int32_t kWordThumbnailHeight = 1194;
inline constexpr int32_t kWordGraphWidth = 1195;
inline constexpr int32_t kWordGraphHeight = 1196;
inline constexpr int32_t kWordWorkspaceWidth = 1197;
inline constexpr int32_t kWordWorkspaceHeight = 1198;
inline constexpr int32_t kWordGraphScale = 1199;
inline constexpr int32_t kWordThumbnailScale = 1200;
inline constexpr int32_t kWordWorkspaceScale = 1201;
inline constexpr int32_t kWordMovieWidth = 1202;
inline constexpr int32_t kWordMovieHeight = 1203;
inline constexpr int32_t kWordMovieScale = 1204;
inline constexpr int32_t kWordTemplate = 1225;
inline constexpr int32_t kWordScaleBitmaps = 1232;
inline constexpr int32_t kWordHeaderText = 1233;
inline constexpr int32_t kWordFooterText = 1234;
inline constexpr int32_t kWordTextKeyword = 1307;
inline constexpr int32_t kWordScaleHeading = 1456;

// "Log".
inline constexpr uint32_t kDialogLogResult = 169;
inline constexpr int32_t kLogText = 1026;
inline constexpr int32_t kLogSave = 32774;
}  // namespace ids

std::span<const plat::res::StringEntry> office_export_strings();
std::span<const plat::res::DialogResource> office_export_dialogs();

}  // namespace resources
