// The authoring application's side of the data-management control: the reports of REPORT
// nodes, a node's files, and the import of the marked trials.
#include <cstdio>

#include "datamodel/IDataManagementControl.h"
#include "fileio/VFileManager.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/CommandTarget.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/host/VTessarkDlg.h"
#include "prefs/store/VPreferences.h"
#include "resources/DataManagerResources.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

// The folder part of a path: everything before its last separator.
std::string FolderBefore(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool OpensForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return plat::files::file_exists(path);
}

// The report document gets the node; without an active report, the next report frame that
// becomes active takes it.
void HandOverNode(int32_t node) {
  VActiveFrameResource& tracker = GetActiveFrameResource();
  if (VValdrinViewerDoc* report = tracker.GetActiveDocument()) {
    report->SetTessarkNodeId(node);
  } else {
    tracker.SetPendingNodeId(node);
  }
}

}  // namespace

void VValdrinAuthorApp::MapNodeCommands() {
  on_command(kCmdImportMarkedNodes, [this](uint32_t) { OnImportMarkedNodes(); });
}

bool VValdrinAuthorApp::OpenReportOfNode(const std::string& type, const std::string& path,
                                         int32_t node) {
  if (type != plat::res::load_string(resources::ids::kReportStereotype)) return false;
  pending_new_report_path_ = path;
  // The report already made for the node.
  for (const std::string& layout : {path, path + ".vrf"}) {
    if (OpensForReading(layout)) {
      open_document_file(FolderBefore(path));
      HandOverNode(node);
      pending_new_report_path_.clear();
      return true;
    }
  }
  // A new report, from the template a trial above the node names, when there is one.
  if (IDataManagementControl* control = IDataManagementControl::Get()) {
    const int32_t auto_report = control->GetParentNodeOfType(node, "AutoReport");
    if (auto_report != 0) {
      const DiscreteDataValue value = control->GetDiscreteData(
          control->GetTNFNodePath(node), nullptr, "AutoReport", "", "VALDRINTEMPLATE");
      if (value.kind == DiscreteDataValue::kText) {
        NewFromTemplateFile(value.text);
        control->MarkNode(auto_report);
        if (main_frame() != nullptr)
          plat::ui::post_message(main_frame()->handle(), plat::ui::msg::kCommand,
                                 kCmdImportMarkedNodes, 0);
        HandOverNode(node);
        pending_new_report_path_.clear();
        return true;
      }
    }
  }
  if (plat::prompt::message_box(resources::ids::kAskBaseOnTemplate, plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes) {
    NewFromTemplateFile({});
    if (main_frame() != nullptr)
      plat::ui::post_message(main_frame()->handle(), plat::ui::msg::kCommand,
                             VMainFrame::kCmdToggleDataManager, 0);
  } else {
    on_file_new();
  }
  HandOverNode(node);
  // Only this node's report goes into its folder unasked.
  pending_new_report_path_.clear();
  return true;
}

void VValdrinAuthorApp::NewFromTemplateFile(const std::string& path) {
  std::string chosen = path;
  if (!chosen.empty() && !OpensForReading(chosen)) {
    plat::prompt::message_box(resources::ids::kTemplateNotFound, {chosen}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    chosen.clear();
  }
  if (chosen.empty()) {
    plat::prompt::FileRequest request;
    request.default_extension = "tpl";
    request.filter = plat::res::load_string(resources::ids::kTemplateFilter);
    request.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
    request.initial_folder = VPreferences::Instance().template_directory;
    const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
    if (!answer.confirmed) return;
    chosen = answer.path();
  }
  // The report is made from the template as a new report; its content comes with the
  // report templates.
  on_file_new();
}

bool VValdrinAuthorApp::OpenNodeFile(const std::string& path, int32_t node) {
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".vrf") == 0) {
    open_document_file(FolderBefore(path));
    return true;
  }
  if (file_manager_) file_manager_->ImportTessarkNode(path, node, false);
  return true;
}

void VValdrinAuthorApp::OnImportMarkedNodes() {
  IDataManagementControl* control = IDataManagementControl::Get();
  if (control == nullptr || !file_manager_) return;
  for (int32_t node = control->FindNextMarked(0); node != 0; node = control->FindNextMarked(node)) {
    control->UnmarkNode(node);
    file_manager_->ImportTessarkNode(control->GetNodePath(node) + ".c3d", node, true);
  }
}

bool VValdrinAuthorApp::pre_translate_message(plat::ui::Message& m) {
  if (VMainFrame* frame = GetMainFrame()) {
    if (VTessarkDlg* dialog = frame->GetDataManager();
        dialog != nullptr && dialog->PreTranslateMessage(m)) {
      return true;
    }
  }
  return VValdrinApp::pre_translate_message(m);
}
