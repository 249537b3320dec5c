// "Send Trials to Excel...": each chosen trial of the report writes its data into a new workbook
// made from the template workbook of the preference "Excel Template File", one workbook per
// trial, named after the trial, in the folder the person chooses. The template is never changed;
// a workbook that is there already is replaced only when the person says so.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VOperationDataCalcTempParams.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VFilename.h"
#include "office/VExcelExport.h"
#include "office/VExcelFileExport.h"
#include "office/VOfficeTarget.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/CommandState.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/ReportExportResources.h"
#include "shell/ShellHelpers.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VProgressStatusBar.h"

namespace ids = resources::ids;

namespace {

using shell::main_frame;

bool is_exported_kind(const VTreeNode* node) {
  const uint32_t type = node->GetElementType();
  return type == element_type::kFile || type == element_type::kAveraged ||
         type == element_type::kAveragedNoStdev;
}

bool holds_child(const VTreeNode& root, const VTreeNode* child) {
  for (int32_t i = 0; i < root.GetChildCount(); ++i) {
    if (root.GetChild(i) == child) return true;
  }
  return false;
}

// A trial's name as the name of its workbook: a folder separator in it stays in the name.
std::string workbook_stem(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

}  // namespace

void VValdrinViewerDoc::AddOfficeCommands() {
  on_command(kCmdSendTrialsToExcel, [this](uint32_t) { OnSendTrialsToExcel(); });
  on_update(kCmdSendTrialsToExcel, [this](plat::fw::CommandState& state) {
    VTreeNode* root = GetRoot();
    bool trial = false;
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      trial = trial || is_exported_kind(root->GetChild(i));
    state.enable(root != nullptr && root->GetChildCount() > 1 && trial);
  });
  on_command(kCmdExportToWord, [this](uint32_t) { OnExportToWord(); });
}

void VValdrinViewerDoc::OnSendTrialsToExcel() {
  VTreeNode* root = GetRoot();
  if (root == nullptr) return;
  VMainFrame* main = main_frame();
  VDlgTrialsToExport dialog(main != nullptr ? main->handle() : plat::kNullHandle);
  // The listed trials by their rows: trials may share a name.
  std::vector<VRef<VTreeNode>> listed;
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    if (!is_exported_kind(root->GetChild(i))) continue;
    dialog.m_names.push_back(root->GetChild(i)->GetName(false));
    listed.emplace_back(root->GetChild(i));
  }
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  const std::string folder = plat::files::native_path(dialog.m_folder);
  if (folder.empty() || !plat::files::folder_exists(folder)) {
    plat::prompt::message_box(ids::kExcelFolderMissing);
    return;
  }
  plat::ui::WaitCursor wait;
  VProgressStatusBar* progress = main != nullptr ? main->GetStatusBar() : nullptr;
  // The chosen trials whose workbooks were not written, named once all were tried.
  std::string not_written;
  bool stopped = false;
  int32_t written = 0;
  // The workbooks' names given so far: a trial whose name another trial had gets a numbered one.
  std::set<std::string> given;
  for (size_t i = 0; i < dialog.m_names.size(); ++i) {
    const std::string& name = dialog.m_names[i];
    if (stopped) {
      not_written += name + "\n";
      continue;
    }
    VTreeNode* trial = i < dialog.m_rows.size() && dialog.m_rows[i] < listed.size()
                           ? listed[dialog.m_rows[i]].get()
                           : nullptr;
    // A trial that is no longer in the report is skipped without a word.
    if (trial == nullptr || !holds_child(*root, trial)) continue;
    VExcelFileExport request;
    request.template_path = plat::files::native_path(VPreferences::Instance().excel_template_file);
    // The trial's name in the chosen folder with the workbooks' extension: a name with dots in
    // it keeps them, the extension only follows; a folder separator in it stays in the name.
    std::string stem = workbook_stem(name);
    for (int32_t n = 2; given.contains(stem); ++n)
      stem = workbook_stem(name) + " (" + std::to_string(n) + ")";
    given.insert(stem);
    VFilename workbook(folder, {}, "xlsx");
    workbook.SetName(stem);
    request.output_path = workbook.GetFullPath();
    if (plat::files::path_exists(request.output_path)) {
      // A workbook the person keeps read-only, or has open, is not offered for replacing.
      const std::string refusal = VOfficeTargetRefusal(request.output_path);
      if (!refusal.empty()) {
        plat::prompt::message_box(ids::kOfficeFileNotReplaceable, {request.output_path, refusal},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
        not_written += name + "\n";
        continue;
      }
      if (plat::prompt::message_box(ids::kExcelReplaceWorkbook, {request.output_path},
                                    plat::prompt::kYesNo,
                                    plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
        not_written += name + "\n";
        continue;
      }
      request.replace_existing = true;
    }
    if (progress != nullptr) {
      request.progress = [progress](const std::string& text) { progress->SetProgressText(text); };
    }
    std::string error;
    const VExcelFileExport::Outcome outcome =
        request.Export([trial](VExcelExport& workbook) { trial->ExportToExcel(workbook); }, error);
    if (outcome == VExcelFileExport::Outcome::kWritten) {
      ++written;
      continue;
    }
    not_written += name + "\n";
    // A trial whose foot markers are named otherwise says which it lacks.
    const std::vector<std::string> missing =
        VOperationDataCalcTempParams::MissingFootMarkers(*trial);
    if (outcome == VExcelFileExport::Outcome::kNothingToWrite && !missing.empty()) {
      std::string names;
      for (const std::string& marker : missing) names += (names.empty() ? "" : ", ") + marker;
      error +=
          plat::res::format_message(plat::res::load_string(ids::kExcelFootMarkersMissing), {names});
    }
    plat::prompt::message_box(error, plat::prompt::kOk, plat::prompt::kIconWarning);
    // A trial with nothing for the template, or whose workbook could not be saved, is skipped;
    // any other failure (the template) would fail the same way for the rest, which are not
    // tried.
    stopped = outcome == VExcelFileExport::Outcome::kFailed;
  }
  if (progress != nullptr) progress->EndProgress();
  // A failure that ended the command before any workbook was written has said all there is.
  if (!not_written.empty() && dialog.m_names.size() > 1 && (written > 0 || !stopped)) {
    not_written.pop_back();
    plat::prompt::message_box(ids::kExcelTrialsNotWritten, {not_written}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
  }
}
