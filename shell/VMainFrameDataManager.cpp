// The main frame's data-management dialog: made with the frame, shown at start, toggled by
// "Data Manager" (F2).
#include <cstdio>
#include <memory>

#include "platform/dlg/Dialog.h"
#include "platform/fw/CommandState.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgValdrinTessark.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VTextField.h"

void VMainFrame::MapDataManagerCommands() {
  on_command(kCmdToggleDataManager, [this](uint32_t) { OnToggleDataManager(); });
  on_update(kCmdToggleDataManager, [this](plat::fw::CommandState& state) {
    state.set_check(data_manager_ != nullptr && data_manager_->IsShown());
  });
  on_command(kCmdInsertFromDB, [this](uint32_t) { OnInsertFromDB(); });
  on_update(kCmdInsertFromDB, [this](plat::fw::CommandState& state) {
    state.enable(GetTessarkControl() != nullptr);
  });
}

void VMainFrame::OnInsertFromDB() {
  VTessark* control = GetTessarkControl();
  if (control == nullptr) return;
  // Without a field the focus goes back where it was (a placed field takes it to the text).
  const plat::Handle focused = plat::ui::focus_window();
  const auto give_focus_back = [focused] {
    if (focused != plat::kNullHandle && plat::ui::is_window(focused)) plat::ui::set_focus(focused);
  };
  // A call the control refuses ends the command.
  try {
    VDlgDDVTree dialog(control, std::string(), handle());
    if (dialog.do_modal() != plat::dlg::kIdOk) return give_focus_back();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report == nullptr) return give_focus_back();
    const std::string node_path = control->GetTNFNodePath(control->GetActiveNode());
    // The field's section is the chosen node type joined to its data type: the control reads it
    // from the nearest node of that type, the active node or one of its ancestors.
    auto field = std::make_unique<VTextField>(report, dialog.m_description, dialog.m_value,
                                              node_path, dialog.m_value);
    // A field that found its place in the text belongs to the report's register from now on.
    if (field->CheckName(dialog.m_value)) {
      static_cast<void>(field.release());
    } else {
      give_focus_back();
    }
    GetActiveFrameResource().SetActiveDataModified();
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    give_focus_back();
  }
}

bool VMainFrame::CreateDataManager(bool say_why) {
  if (data_manager_) return true;
  auto dialog = std::make_unique<VDlgValdrinTessark>();
  if (!dialog->Create(handle(), true)) {
    if (say_why) std::fputs("korvath: the data-management control could not be made\n", stderr);
    return false;
  }
  data_manager_ = std::move(dialog);
  data_manager_->Show(true);
  return true;
}

void VMainFrame::DestroyDataManager() {
  if (!data_manager_) return;
  data_manager_->Destroy();
  data_manager_.reset();
}

VTessark* VMainFrame::GetTessarkControl() const {
  return data_manager_ ? data_manager_->GetControl() : nullptr;
}

VTessarkDlg* VMainFrame::GetDataManager() const { return data_manager_.get(); }

void VMainFrame::ShowDataManager() {
  if (data_manager_) data_manager_->Show(true);
}

void VMainFrame::ShowDataManagerIfNoReport() {
  if (GetActiveFrameResource().GetActiveDocument() == nullptr) ShowDataManager();
}

void VMainFrame::OnToggleDataManager() {
  // A program started without its control tries again.
  if (!data_manager_) {
    CreateDataManager(true);
    return;
  }
  data_manager_->Show(!data_manager_->IsShown());
}

void VMainFrame::OnDataManagerFrameFocus() {
  // The frame taking the focus (a click on it) leaves the dialog as it is, with a report open or
  // not: the person shows and hides it with F2.
}
