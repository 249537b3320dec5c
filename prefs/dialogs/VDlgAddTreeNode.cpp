#include "prefs/dialogs/VDlgAddTreeNode.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VPreferenceDialogs.h"

VDlgAddTreeNode::VDlgAddTreeNode(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgAddTreeNode::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(kTypeList);
  // An element type's name is the string of its number.
  for (uint32_t type = 1; type <= kLastType; ++type)
    prefs_dialogs::AddItem(list, plat::res::load_string(type));
  return true;
}

void VDlgAddTreeNode::on_ok() {
  const std::string name = prefs_dialogs::ControlText(item(kNameControl));
  const auto row = plat::ui::send_message(item(kTypeList), plat::ctl::lb::kGetCurSel, 0, 0);
  if (name.empty() || row < 0) return;
  m_name = name;
  m_type = static_cast<uint32_t>(row) + 1;
  end_dialog(plat::dlg::kIdOk);
}
