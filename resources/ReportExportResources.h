#pragma once
// The strings and dialog templates of a report's export, its templates and the automatic template
// rules: "Automatic Template Generation Setup" (237) and "Select placeholders" (167), with the
// ids of their controls.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"
#include "resources/DataManagerResources.h"

namespace resources {

namespace ids {
// Exporting a report.
inline constexpr uint32_t kExportRtfTextPane = 52723;
inline constexpr uint32_t kExportViewerMissing = 51449;
inline constexpr uint32_t kExportExecutableFilter = 51713;
inline constexpr uint32_t kExportArchiverMissing = 51450;
inline constexpr uint32_t kExportFolderTitle = 52040;
inline constexpr uint32_t kExportFolderPrompt = 52516;
inline constexpr uint32_t kExportNewFolderPrompt = 52517;
inline constexpr uint32_t kExportCreateFolderFailed = 51454;
inline constexpr uint32_t kExportCopyFailed = 51465;
inline constexpr uint32_t kExportSucceeded = 52518;
// The archiver ended with a failure; what it wrote is not kept.
inline constexpr uint32_t kExportArchiverFailed = 53960;
// An automatic report name that is no plain folder name is not used.
inline constexpr uint32_t kExportAutomaticNameRefused = 53961;
// An export whose files could not all be written.
inline constexpr uint32_t kExportIncomplete = 53962;
// The archive a compressed export writes is there already: replace it?
inline constexpr uint32_t kExportReplaceArchive = 53970;

// Templates.
inline constexpr uint32_t kTemplateAskForNewReport = 52074;
inline constexpr uint32_t kTemplateNoTextView = 52547;
inline constexpr uint32_t kTemplateNoTextData = 52548;
inline constexpr uint32_t kTemplateCreateFailed = 51433;
inline constexpr uint32_t kTemplateTextSaveFailed = 51432;
inline constexpr uint32_t kTemplateTextPaneFailed = 52549;
inline constexpr uint32_t kTemplateReportNodeType = 52043;
// A template whose text file names leave the new report's folder is refused.
inline constexpr uint32_t kTemplateTextNameRefused = 53963;
// A template whose panes cannot be read: the new report starts with its text pane.
inline constexpr uint32_t kTemplatePanesUnreadable = 53990;
// A template that names pictures or pages that are not there.
inline constexpr uint32_t kTemplateFilesMissing = 53991;
// A template that cannot be read, named with what went wrong.
inline constexpr uint32_t kTemplateUnreadable = 53997;

// "Automatic Template Generation Setup".
inline constexpr uint32_t kDialogTemplateSetup = 237;
inline constexpr int32_t kTemplateSetupList = 1284;
inline constexpr int32_t kTemplateSetupAdd = 1285;
inline constexpr int32_t kTemplateSetupRemove = 1286;
inline constexpr int32_t kTemplateSetupEdit = 1287;
inline constexpr uint32_t kTemplateSetupCountColumn = 53964;
inline constexpr uint32_t kTemplateSetupFileColumn = 53965;

// Sending trials to Excel.
inline constexpr uint32_t kExcelFolderMissing = 52725;
inline constexpr uint32_t kExcelReplaceWorkbook = 53966;
inline constexpr uint32_t kDialogTrialsToExport = 289;
inline constexpr int32_t kTrialsToExportList = 1461;
inline constexpr int32_t kTrialsToExportFolder = 1462;
inline constexpr int32_t kTrialsToExportBrowse = 1459;

// "Select placeholders".
inline constexpr uint32_t kDialogPlaceholders = 167;
inline constexpr int32_t kPlaceholderTree = 1039;
inline constexpr int32_t kPlaceholderRules = 1451;
}  // namespace ids

std::span<const plat::res::StringEntry> report_export_strings();
std::span<const plat::res::DialogResource> report_export_dialogs();

}  // namespace resources
