// The report's naming rule for exports: which discrete-data field of the report's
// data-management node names the export folder.

#include "platform/dlg/Dialog.h"
#include "platform/fw/CommandState.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

void VValdrinViewerDoc::AddNamingRuleCommand() {
  on_command(kCmdAutomaticTessarkName, [this](uint32_t) { OnAutomaticTessarkName(); });
  on_update(kCmdAutomaticTessarkName, [this](plat::fw::CommandState& state) {
    state.enable(true);
    state.set_check(!settings_.naming_part1.empty() || !settings_.naming_part2.empty());
  });
}

void VValdrinViewerDoc::OnAutomaticTessarkName() {
  if (!settings_.naming_part1.empty() || !settings_.naming_part2.empty()) {
    settings_.naming_part1.clear();
    settings_.naming_part2.clear();
    return;
  }
  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
  VDlgDDVTree dialog(frame != nullptr ? frame->GetTessarkControl() : nullptr, std::string(),
                     frame != nullptr ? frame->handle() : plat::kNullHandle);
  try {
    if (dialog.do_modal() != plat::dlg::kIdOk) return;
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    return;
  }
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  if (report == nullptr) return;
  // The rule names the field by its data type and variable, as the control looks it up.
  report->settings_.naming_part1 = dialog.m_data_type_text;
  report->settings_.naming_part2 = dialog.m_value;
  report->VDataSource::SetModified(1);
}
