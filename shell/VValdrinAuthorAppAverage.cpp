// The authoring program's averaging of trials (Average...): the "Average Data" dialog over the
// active report's root, then the averaged node is made or reused and its sources follow the
// trials chosen.

#include <algorithm>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/ui/Cursor.h"
#include "prefs/dialogs/VDlgAverageData.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "resources/DataDialogs.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VProgressStatusBar.h"

namespace ids = resources::ids;

namespace {

// The trial (or averaged trial) of the name right below the report's root, as the dialog lists
// them; the root itself is no trial, though a report may be named as one.
VTreeNode* TopLevelNodeNamed(VTreeNode* root, const std::string& name) {
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    VTreeNode* child = root->GetChild(i);
    if (child->GetDisplayName() == name || child->GetName(false) == name) return child;
  }
  return nullptr;
}

}  // namespace

void VValdrinAuthorApp::AddAverageCommand() {
  on_command(kCmdAverage, [this](uint32_t) { OnAverage(); });
}

void VValdrinAuthorApp::OnAverage() {
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr || report->GetRoot() == nullptr) return;
  VTreeNode* root = report->GetRoot();
  VMainFrame* frame = GetMainFrame();
  VDlgAverageData dialog(root, frame != nullptr ? frame->handle() : plat::kNullHandle);
  VPreferencesEdit::GetAveragingOptions(dialog);
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  VPreferencesEdit::SetAveragingOptions(dialog);

  // The node of that name is reused when it is an averaged node right below the root.
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(TopLevelNodeNamed(root, dialog.m_name));
  std::vector<std::string> sources;
  VRef<VTreeNodeAveraged> made;
  if (averaged != nullptr) {
    // An average that holds numbers but names none of its trials (one pasted from another
    // report's data bar) cannot take more here: the trials chosen would be added to numbers of
    // trials it does not name, or named without their numbers, and the next Recalculate would
    // work it out from them alone.
    if (averaged->GetSourceTrials().empty() &&
        (averaged->GetChildCount() > 0 || averaged->GetDataCount() > 0)) {
      plat::prompt::message_box(ids::kAverageSourcesMissing, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return;
    }
    for (const std::string& stored : averaged->GetSourceTrials()) {
      VDataBarElement* found = FindData(stored);
      sources.push_back(found != nullptr ? found->GetDisplayName() : stored);
    }
  } else {
    made = MakeRef<VTreeNodeAveraged>(dialog.m_name);
    root->AddChild(made.get(), true);
    averaged = made.get();
  }

  bool changed = false;
  for (size_t i = 0; i < dialog.kKinds.size(); ++i) {
    changed |= averaged->SetKindAveraged(static_cast<uint32_t>(dialog.kKinds[i]),
                                         static_cast<uint32_t>(dialog.m_kinds[i]));
  }
  const auto points = static_cast<uint32_t>(std::max(dialog.m_sample_points, 0));
  changed |= averaged->IsAcrossContexts() != (dialog.m_across_contexts != 0) ||
             averaged->IsNominatedCycles() != (dialog.m_nominated_cycles != 0) ||
             averaged->GetPointCount() != points;
  averaged->SetAcrossContexts(dialog.m_across_contexts != 0);
  averaged->SetNominatedCycles(dialog.m_nominated_cycles != 0);
  averaged->SetPointCount(points);

  plat::ui::WaitCursor wait;
  if (!sources.empty() && changed) {
    // The averages are built again from every source, so each must still be there.
    for (const std::string& name : sources) {
      if (TopLevelNodeNamed(root, name) == nullptr) {
        plat::prompt::message_box(ids::kAverageSourcesMissing, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
        return;
      }
    }
    sources.clear();
    averaged->Clear(true);
  }
  // Each trial added shows in the status bar: many trials take a while.
  VProgressStatusBar* bar = frame != nullptr ? frame->GetStatusBar() : nullptr;
  const size_t chosen = dialog.m_trials.size();
  for (size_t i = 0; i < chosen; ++i) {
    const std::string& name = dialog.m_trials[i];
    auto kept = std::find(sources.begin(), sources.end(), name);
    if (kept != sources.end()) {
      sources.erase(kept);
      continue;
    }
    VTreeNode* trial = TopLevelNodeNamed(root, name);
    if (trial == nullptr || trial == averaged) continue;
    if (bar != nullptr) {
      const std::string text = plat::res::format_string(ids::kAverageProgress, {name});
      if (!bar->IsProgressShown()) bar->BeginProgress(text);
      bar->SetProgressText(text);
      bar->SetProgress(static_cast<uint32_t>(i * 100 / chosen));
    }
    averaged->AddSourceTrial(*trial, averaged->GetPointCount(), true);
  }
  if (bar != nullptr && bar->IsProgressShown()) bar->EndProgress();
  // Sources no longer chosen leave the average; one not in the report is loaded first.
  for (const std::string& name : sources) {
    VTreeNode* trial = TopLevelNodeNamed(root, name);
    if (trial == nullptr && GetFileManager() != nullptr) {
      GetFileManager()->ImportFile(name, std::string(), false);
      trial = TopLevelNodeNamed(root, name);
    }
    if (trial == nullptr) {
      plat::prompt::message_box(ids::kAverageCannotRemove, {name}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      continue;
    }
    averaged->RemoveSourceTrial(*trial, averaged->GetPointCount());
  }
  report->UpdateDataBar(nullptr, false);
}
