// The thumbnail page's "<TESSARK DATA FIELD>" placeholder picks its field through the main
// frame's data-management control.

#include "datamodel/VTreeNode.h"
#include "platform/dlg/Dialog.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "shell/VMainFrame.h"
#include "shell/VShellServices.h"
#include "shell/VValdrinApp.h"

// Runs the field dialog modally over the main frame and writes `reference` only on success; each
// false return leaves the caller's string as it was.
bool VShellDrawingServices::ChooseDataField(VTreeNode* node, std::string& reference) {
  VValdrinApp* app = VValdrinApp::GetApp();
  auto* main = app ? dynamic_cast<VMainFrame*>(app->main_frame()) : nullptr;
  VTessark* control = main && main->has_window() ? main->GetTessarkControl() : nullptr;
  if (!control) return false;
  // Without a node the dialog gets an empty file name.
  VDlgDDVTree dialog(control, node ? node->FindNodeFile() : std::string(), main->handle());
  try {
    if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    return false;
  }
  // OK with nothing chosen counts as a cancel, so no reference ends in a bare slash.
  if (dialog.m_value.empty()) return false;
  // Type text "A" and value "B" give "A/B".
  reference = dialog.m_data_type_text + "/" + dialog.m_value;
  return true;
}
