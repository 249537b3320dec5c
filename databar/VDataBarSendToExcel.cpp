/*
 * Asks for a target path, then runs a file export in which the node writes itself into the
 * workbook, and reports progress and failure to the person. Folder and template come from the
 * preferences, the suggested name from the node. The export and its callbacks run within the one
 * call, so the lambdas can hold plain pointers to the node and the status bar.
 */
#include "databar/VDataBarSendToExcel.h"

#include "datamodel/VTreeNode.h"
#include "office/VExcelExport.h"
#include "office/VExcelFileExport.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "views/VProgressStatusBar.h"
#include "views/VReportServices.h"

namespace ids = resources::ids;

bool SendNodeToExcel(VTreeNode* node) {
  if (node == nullptr) return false;
  VPreferences& preferences = VPreferences::Instance();
  plat::prompt::FileRequest request;
  request.save = true;
  request.title = plat::res::load_string(ids::kExcelSaveTitle);
  request.filter = plat::res::load_string(ids::kExcelWorkbookFilter);
  request.default_extension = "xlsx";
  request.initial_folder = plat::files::native_path(preferences.excel_export_folder);
  request.initial_name = node->GetName(false) + ".xlsx";
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  // An empty path counts as cancelling: nothing is shown and no export is started.
  if (!answer.confirmed || answer.path().empty()) return false;

  plat::ui::WaitCursor wait;
  VProgressStatusBar* progress = VReportServices::Get().GetStatusBar();
  VExcelFileExport export_request;
  export_request.template_path = plat::files::native_path(preferences.excel_template_file);
  export_request.output_path = answer.path();
  // The person agreed to replace a workbook that is there.
  export_request.replace_existing = true;
  // The status bar is optional; without one the export runs with no progress callback.
  if (progress != nullptr) {
    progress->SetProgressText(plat::res::load_string(ids::kExcelWritingData));
    export_request.progress = [progress](const std::string& text) {
      progress->SetProgressText(text);
    };
  }
  std::string error;
  const bool written =
      export_request.Run([node](VExcelExport& workbook) { node->ExportToExcel(workbook); }, error);
  // Progress ends on success and on failure alike, and before the message box, which would
  // otherwise wait over a stale progress text.
  if (progress != nullptr) progress->EndProgress();
  if (!written) plat::prompt::message_box(error, plat::prompt::kOk, plat::prompt::kIconWarning);
  return written;
}
