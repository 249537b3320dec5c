// The folders' own context-menu commands that the data bar carries out on the selected folder:
// filling a template's placeholders from it, the averaged folder's commands, and its script.

#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "fileio/VDlgLogResult.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "views/IReportDocument.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

namespace {

// "Update from file": the folder's file read again.
constexpr uint32_t kCommandUpdateFromFile = 33200;

// Element types of an averaged folder that keeps, or ignores, its deviations.
constexpr uint32_t kAveragedType = 36;
constexpr uint32_t kAveragedIgnoringStdevType = 41;

}  // namespace

void VTreeDialogbar::UpdateFromFile(VTreeNode& folder) {
  VFileManager* files = VReportServices::Get().GetFileManager();
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (files == nullptr || report == nullptr) return;
  VTreeNode* updated = nullptr;
  const auto* reader = dynamic_cast<VInterfaceFile*>(folder.GetFileInterface());
  const std::string path = reader != nullptr ? reader->GetPath() : std::string();
  if (!path.empty() && plat::files::is_readable_plain_file(path)) {
    // The import merges the file's folders into those of the same names. The trial's gait
    // events wait aside meanwhile: when the file's differ (the person edited them in the
    // report), the person says whose stay.
    const std::vector<std::string> before = VFileManager::HeldNames(folder);
    VTreeNode* events = folder.FindNodeOfType(element_type::kEvents);
    VTreeNode* events_parent = events != nullptr ? events->GetParent() : nullptr;
    VRef<VTreeNode> held =
        events_parent != nullptr ? events_parent->RemoveChild(events) : VRef<VTreeNode>();
    updated = files->ImportFile(path, std::string(), false);
    if (held) {
      VTreeNode* fresh = folder.FindNodeOfType(element_type::kEvents);
      const bool keep =
          fresh != nullptr && !VEventContext::HoldSameEvents(held.get(), fresh) &&
          plat::prompt::message_box(resources::ids::kReimportEventsEdited,
                                    {folder.GetDisplayName()}, plat::prompt::kYesNo,
                                    plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes;
      VRef<VTreeNode> file_events = fresh != nullptr && fresh->GetParent()
                                        ? fresh->GetParent()->RemoveChild(fresh)
                                        : VRef<VTreeNode>();
      events_parent->AddChild(held.get(), true);
      // Otherwise the file's events go into the report's folders, as they always did.
      if (file_events && !keep) events_parent->MergeNode(file_events.get(), false);
      // The trial's parameters, worked out from the file's events, follow the events it keeps.
      if (keep) folder.CalcTemporalParameters(false, true);
    }
    // The report's log says what the file brought back, the events the person kept aside
    // counted as the trial's.
    if (updated == &folder)
      report->SetLastMessages(VFileManager::MergedAgainLog(folder, path, before));
  } else if (folder.GetElementType() == element_type::kSubjectData) {
    std::string model;
    VTreeNode* trial = folder.FindAncestorOfType(element_type::kFile);
    if (trial != nullptr)
      report->GetSubjectModelFile(trial, VFileManager::SubjectIndex(folder), model);
    if (files->LoadSubjectModel(&folder, model, true)) updated = &folder;
  } else if (reader != nullptr) {
    // The trial's file is gone (moved, renamed, on a drive not there now): the person is told,
    // where the command did nothing and the folder looked updated.
    plat::prompt::message_box(plat::res::load_string(resources::ids::kFileNotFound) + path,
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  if (updated == nullptr) return;
  UpdateSource(report, updated, true);
  if (VValdrinTimeManager* clock = report->GetTimeManager()) clock->NotifyTimeChanged(false);
}

bool VTreeDialogbar::IsNodeCommand(uint32_t id) const {
  switch (id) {
    case VTreeNode::kCommandApplyToTemplate:
      return true;
    case kCommandUpdateFromFile:
    case VTreeNodeAveraged::kCommandDeleteAverageData:
    case VTreeNodeAveraged::kCommandRecalculate:
    case VTreeNodeAveraged::kCommandIgnoreStdev:
    case VTreeNode::kCommandExportScript:
    case VTreeNode::kCommandImportScript:
      return !viewer_;
    default:
      return false;
  }
}

bool VTreeDialogbar::CanExecuteNodeCommand(uint32_t id) const {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return false;
  switch (id) {
    case VTreeNode::kCommandApplyToTemplate:
      return VReportServices::Get().GetActiveReport() != nullptr;
    case kCommandUpdateFromFile:
      // A folder read from a file of its own, or a subject whose model file can be read again.
      return dynamic_cast<VInterfaceFile*>(folder->GetFileInterface()) != nullptr ||
             folder->GetElementType() == element_type::kSubjectData;
    case VTreeNodeAveraged::kCommandDeleteAverageData:
    case VTreeNodeAveraged::kCommandRecalculate:
    case VTreeNodeAveraged::kCommandIgnoreStdev:
      return dynamic_cast<VTreeNodeAveraged*>(folder) != nullptr;
    default:
      return true;
  }
}

bool VTreeDialogbar::ExecuteNodeCommand(uint32_t id) {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return true;
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(folder);
  switch (id) {
    case VTreeNode::kCommandApplyToTemplate: {
      IReportDocument* report = VReportServices::Get().GetActiveReport();
      VTreeNode* root = report != nullptr ? report->GetRoot() : nullptr;
      if (root == nullptr) return true;
      std::string log;
      root->ApplyToTemplate(folder, log);
      VDlgLogResult dialog(log, VPreferences::Instance().template_directory, std::string());
      dialog.do_modal();
      UpdateSource(report, nullptr, true);
      return true;
    }
    case kCommandUpdateFromFile:
      UpdateFromFile(*folder);
      return true;
    case VTreeNodeAveraged::kCommandDeleteAverageData:
      if (averaged == nullptr) return true;
      averaged->Clear(true);
      break;
    case VTreeNodeAveraged::kCommandRecalculate:
      if (averaged == nullptr) return true;
      averaged->Recalculate(true);
      break;
    case VTreeNodeAveraged::kCommandIgnoreStdev: {
      if (averaged == nullptr) return true;
      const bool ignore = averaged->GetIgnoreStdev() == 0;
      averaged->SetIgnoreStdev(ignore ? 1 : 0);
      averaged->SetElementType(ignore ? kAveragedIgnoringStdevType : kAveragedType);
      MarkChanged(*averaged);
      UpdateSource(folder->GetDataSource(), folder, true);
      return true;
    }
    case VTreeNode::kCommandExportScript:
      folder->ExportScript();
      return true;
    case VTreeNode::kCommandImportScript:
      folder->LoadExternalScript();
      break;
    default:
      return false;
  }
  UpdateSource(folder->GetDataSource(), folder, false);
  return true;
}
