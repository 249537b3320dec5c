/*
 * Carries two texts between the dialog's controls and its members, and lets OK close the dialog
 * only when both are filled in.
 */
#include "prefs/templates/VDlgTessarkRule.h"

#include "platform/dlg/DataExchange.h"
#include "platform/prompt/Prompt.h"
#include "resources/DataDialogs.h"

VDlgTessarkRule::VDlgTessarkRule(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

void VDlgTessarkRule::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kFieldControl, m_field);
  dx.text(kValueControl, m_value);
}

void VDlgTessarkRule::on_ok() {
  // Until this copies the controls into the members, the test below would judge the texts from
  // before the person typed.
  if (!update_data(true)) return;
  if (m_field.empty() || m_value.empty()) {
    plat::prompt::message_box(resources::ids::kTessarkRuleIncomplete, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  end_dialog(plat::dlg::kIdOk);
}
