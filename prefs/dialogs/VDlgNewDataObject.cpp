/*
 * Collects four texts and keeps the OK button in step with them: on opening and after a change in
 * one of the edits, the current control texts go through IsAcceptable. on_ok applies the same rule
 * again before the base class takes over. The checks read the controls, not the members, which may
 * lag behind the typing.
 */
#include "prefs/dialogs/VDlgNewDataObject.h"

#include <cstdlib>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "units/VUnitManager.h"

namespace {

// An empty text passes, having no character to object to; strtod then reads it as 0, so an empty
// start with a stop of 5 is accepted.
bool IsPlainNumber(const std::string& text) {
  return text.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

VDlgNewDataObject::VDlgNewDataObject(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgNewDataObject::IsAcceptable(const std::string& name, const std::string& start,
                                     const std::string& stop, const std::string& unit) {
  if (name.empty() || !IsPlainNumber(start) || !IsPlainNumber(stop)) return false;
  const VUnit* found = VUnitManager::Instance().FindUnit(unit);
  // Both results count as an unknown unit: null and the manager's default unit.
  if (found == nullptr || found == VUnitManager::GetDefaultUnit()) return false;
  // Compared as numbers, so a stop of 10 comes after a start of 9; equal values are refused.
  return std::strtod(stop.c_str(), nullptr) > std::strtod(start.c_str(), nullptr);
}

bool VDlgNewDataObject::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // Settles the button for the texts the caller supplied, before any typing.
  Validate();
  return true;
}

void VDlgNewDataObject::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, m_name);
  dx.text(kStartControl, m_start);
  dx.text(kStopControl, m_stop);
  dx.text(kUnitControl, m_unit);
}

void VDlgNewDataObject::Validate() {
  const bool acceptable = IsAcceptable(prefs_dialogs::ControlText(item(kNameControl)),
                                       prefs_dialogs::ControlText(item(kStartControl)),
                                       prefs_dialogs::ControlText(item(kStopControl)),
                                       prefs_dialogs::ControlText(item(kUnitControl)));
  plat::ui::enable_window(item(plat::dlg::kIdOk), acceptable);
}

bool VDlgNewDataObject::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (code == plat::ctl::en::kChange &&
      (control_id == kNameControl || control_id == kStartControl || control_id == kStopControl ||
       control_id == kUnitControl)) {
    Validate();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgNewDataObject::on_ok() {
  // Enter reaches OK even while the button is disabled: the rule holds there too.
  if (!IsAcceptable(prefs_dialogs::ControlText(item(kNameControl)),
                    prefs_dialogs::ControlText(item(kStartControl)),
                    prefs_dialogs::ControlText(item(kStopControl)),
                    prefs_dialogs::ControlText(item(kUnitControl))))
    return;
  plat::dlg::Dialog::on_ok();
}
