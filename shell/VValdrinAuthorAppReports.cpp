// The authoring program's commands that start reports: blank, from a template the person
// chooses, or for a node of the data-management control (from the template the rules give for
// the marked trials); the import of the marked trials; and the template rules' dialog.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "fileio/VFileManager.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/Application.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace ids = resources::ids;

namespace {

bool opens_for_reading(const std::string& path) {
  if (path.empty() || !plat::files::file_exists(plat::files::native_path(path))) return false;
  return plat::files::is_readable_plain_file(plat::files::native_path(path));
}

// Whether a node's report folder holds a report: its own name's layout file, or, in a folder that
// followed a rename of its node, a layout file of another name with its data file beside it.
bool node_folder_holds_report(const std::string& folder) {
  if (!plat::files::folder_exists(folder)) return false;
  if (opens_for_reading(folder + "/" + std::filesystem::path(folder).filename().string() + ".vrf"))
    return true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() != ".vrf" || file.stem().string().starts_with("tmp-")) continue;
    std::filesystem::path data = file;
    data.replace_extension(".dat");
    if (opens_for_reading(file.string()) && opens_for_reading(data.string())) return true;
  }
  return false;
}

// Whether a report being made for a node (not saved yet, so its folder holds no report) is open
// already, in this program or another: the person is told so, before any question about a new
// report, and nothing is made.
bool node_report_is_open(const std::string& folder) {
  const std::string normal = OpenReportFolderSpelling(folder);
  for (const std::string& open : GetOpenReportFolders()) {
    if (open != normal) continue;
    plat::prompt::message_box(ids::kShellReportAlreadyOpen);
    return true;
  }
  shell::ReportLockOwner owner;
  if (!shell::IsReportFolderLockedElsewhere(normal, &owner)) return false;
  plat::prompt::message_box(ids::kShellReportOpenElsewhere,
                            {normal, owner.program, owner.process, owner.host}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
  return true;
}

// Whether a marked node brings a capture into a report made for the marks: a trial does, and any
// other node that has a capture of its own. A person's mark on a session marks the session and
// every node below it, its report nodes among them, which have none.
bool brings_capture(IDataManagementControl& control, int32_t node) {
  return control.GetNodeType(node) == "TRIAL" ||
         opens_for_reading(control.GetNodePath(node) + ".c3d");
}

// The marked nodes in the tree's order.
std::vector<int32_t> marked_nodes(IDataManagementControl& control) {
  std::vector<int32_t> marked;
  for (int32_t at = control.FindNextMarked(0); at != 0; at = control.FindNextMarked(at)) {
    marked.push_back(at);
    if (marked.size() > 100000) break;  // a control that never ends its list
  }
  return marked;
}

// How many reports are open, in every document template of the program.
size_t open_report_count(const plat::fw::Application& app) {
  size_t count = 0;
  for (const auto& doc_template : app.doc_templates()) count += doc_template->documents().size();
  return count;
}

}  // namespace

void VValdrinAuthorApp::AddReportCommands() {
  // The menu's New makes a report where the person says, not in a node's folder.
  on_command(plat::fw::cmd::kFileNew, [this](uint32_t) {
    pending_new_report_path_.clear();
    on_file_new();
  });
  on_command(kCmdNewFromTemplate, [this](uint32_t) { NewFromTemplate(); });
  on_command(kCmdTemplateSetup, [this](uint32_t) { OnTemplateSetup(); });
  on_command(kCmdImportMarkedNodes, [this](uint32_t) { OnImportMarkedNodes(); });
}

void VValdrinAuthorApp::NewFromTemplate() {
  pending_new_report_path_.clear();
  NewFromTemplateFile(std::string());
}

bool VValdrinAuthorApp::NewFromTemplateFile(const std::string& path) {
  std::string chosen = path;
  for (;;) {
    if (opens_for_reading(chosen)) {
      // The new report builds itself from the template while this File New runs.
      const size_t before = open_report_count(*this);
      SetPendingTemplatePath(&chosen);
      on_file_new();
      SetPendingTemplatePath(nullptr);
      return open_report_count(*this) > before;
    }
    if (!chosen.empty()) {
      plat::prompt::message_box(ids::kTemplateNotFound, {chosen}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    plat::prompt::FileRequest request;
    request.default_extension = ".tpl";
    request.filter = plat::res::load_string(ids::kTemplateFilter);
    request.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
    request.initial_folder = VPreferences::Instance().template_directory;
    const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
    if (!answer.confirmed || answer.path().empty()) return false;
    chosen = answer.path();
  }
}

void VValdrinAuthorApp::HandOverNode(int32_t node) {
  if (VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument()) {
    report->SetTessarkNodeId(node);
  } else {
    GetActiveFrameResource().SetPendingNodeId(node);
  }
}

plat::fw::Document* VValdrinAuthorApp::open_document_file(const std::string& path) {
  if (!path.empty() && !plat::files::folder_exists(path)) {
    const std::string native = plat::files::native_path(path);
    const bool report_file =
        (native.ends_with(".vrf") || native.ends_with(".dat")) && plat::files::file_exists(native);
    if (!report_file) {
      ReportNotOpened(path);
      return nullptr;
    }
  }
  return VValdrinApp::open_document_file(path);
}

void VValdrinAuthorApp::OpenReportFolderOf(const std::string& path) {
  const std::string native = plat::files::native_path(path);
  const size_t cut = native.find_last_of('/');
  open_document_file(cut == std::string::npos ? native : native.substr(0, cut));
}

bool VValdrinAuthorApp::OpenReportOfNode(const std::string& type, const std::string& path,
                                         int32_t node) {
  if (type != plat::res::load_string(ids::kTemplateReportNodeType)) return false;
  pending_new_report_path_ = path;
  if (opens_for_reading(path)) {
    OpenReportFolderOf(path);
    HandOverNode(node);
    return true;
  }
  if (opens_for_reading(path + ".vrf")) {
    OpenReportFolderOf(path + ".vrf");
    HandOverNode(node);
    return true;
  }
  // A node without a folder of its own keeps its report in a folder named after it.
  const std::string native = plat::files::native_path(path);
  if (node_folder_holds_report(native)) {
    open_document_file(native);
    HandOverNode(node);
    return true;
  }
  if (node_report_is_open(native)) {
    pending_new_report_path_.clear();
    return true;
  }
  const plat::Handle main = main_frame() != nullptr ? main_frame()->handle() : plat::kNullHandle;
  // A report made from a template takes the marked trials and the node. When the person
  // cancelled the template's choice no report was made: the program is left as it was (the
  // node's path forgotten, its trials not imported into another report).
  auto made_from_template = [this, main, node](bool made) {
    if (!made) {
      pending_new_report_path_.clear();
      return;
    }
    if (main != plat::kNullHandle)
      plat::ui::post_message(main, plat::ui::msg::kCommand, kCmdImportMarkedNodes, 0);
    HandOverNode(node);
  };
  if (IDataManagementControl* control = IDataManagementControl::Get()) {
    // The template is the one for as many trials as the marks bring.
    int32_t marked = 0;
    for (const int32_t at : marked_nodes(*control)) marked += brings_capture(*control, at) ? 1 : 0;
    bool ask = false;
    if (marked > 0) {
      const std::string chosen = VDlgTemplateSetup::GetTemplateForCount(marked);
      if (!chosen.empty()) {
        made_from_template(NewFromTemplateFile(chosen));
        return true;
      }
      ask = true;
    }
    if (!ask) {
      const int32_t trial = control->GetParentNodeOfType(node, "TRIAL");
      if (trial != 0) {
        control->MarkNode(trial);
        const std::string chosen = VDlgTemplateSetup::GetTemplateForCount(1);
        if (!chosen.empty()) {
          made_from_template(NewFromTemplateFile(chosen));
          return true;
        }
      }
      const int32_t auto_report = control->GetParentNodeOfType(node, "AutoReport");
      const std::string node_file = control->GetTNFNodePath(node);
      if (auto_report != 0 && !node_file.empty()) {
        const std::optional<std::string> chosen =
            control->GetDiscreteDataFromPath(node_file, "AutoReport", "VALDRINTEMPLATE");
        if (chosen && !chosen->empty()) {
          const bool made = NewFromTemplateFile(*chosen);
          if (made) control->MarkNode(auto_report);
          made_from_template(made);
          return true;
        }
      }
    }
  }
  if (plat::prompt::message_box(ids::kTemplateAskForNewReport, plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes) {
    if (!NewFromTemplateFile(std::string())) {
      // Cancelled: no report, and the data-management dialog stays as the person left it
      // (toggling it would hide it over an empty main window).
      pending_new_report_path_.clear();
      return true;
    }
    if (main != plat::kNullHandle)
      plat::ui::post_message(main, plat::ui::msg::kCommand, kCmdDataManager, 0);
  } else {
    on_file_new();
  }
  HandOverNode(node);
  return true;
}

bool VValdrinAuthorApp::OpenNodeFile(const std::string& path, int32_t node) {
  if (path.ends_with(".vrf")) {
    OpenReportFolderOf(path);
  } else if (file_manager_) {
    file_manager_->ImportTessarkNode(path, node, false);
  }
  return true;
}

void VValdrinAuthorApp::OnImportMarkedNodes() {
  IDataManagementControl* control = IDataManagementControl::Get();
  if (control == nullptr || !file_manager_) return;
  // The marks are all taken before any goes: taking a session's mark takes the marks below it.
  for (const int32_t node : marked_nodes(*control)) {
    control->UnmarkNode(node);
    if (brings_capture(*control, node))
      file_manager_->ImportTessarkNode(control->GetNodePath(node) + ".c3d", node, true);
  }
}

void VValdrinAuthorApp::OnTemplateSetup() {
  VDlgTemplateSetup dialog(main_frame() != nullptr ? main_frame()->handle() : plat::kNullHandle);
  dialog.do_modal();
}
