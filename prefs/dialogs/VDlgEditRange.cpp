/*
 * Edits a range whose minimum and maximum m_range holds in base units, while the edit boxes show
 * them converted to the unit chosen in the unit list. Opening with a set range fills the quantity
 * list, then the units of the range's quantity, then the two limits, and a new choice in either
 * list runs the later steps again. This class changes m_range in on_ok alone, so each refill
 * starts from the range as it was given. Both templates share the code, which looks for the
 * controls a template may lack before it uses them.
 */
#include "prefs/dialogs/VDlgEditRange.h"

#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "resources/strings/PrefsDialogStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

using namespace prefs_dialogs;

VDlgEditRange::VDlgEditRange(const SRange& range, plat::Handle parent)
    : plat::dlg::Dialog(kAxisTemplateId, parent), m_range(range) {}

VDlgEditRange::VDlgEditRange(const std::string& name, const std::string& component,
                             const std::string& pos_neg, const SRange& range,
                             const std::string& title, int32_t subject, plat::Handle parent)
    : plat::dlg::Dialog(kVariableTemplateId, parent),
      m_name(name),
      m_component(component),
      m_title(title),
      m_subject(subject),
      m_range(range) {
  const size_t slash = pos_neg.find('/');
  // "Flexion/Extension" gives "Flexion" and "Extension"; any further slash stays in the negative
  // wording, so "a/b/c" gives "a" and "b/c".
  if (slash == std::string::npos) {
    m_negative = pos_neg;
  } else if (slash > 0) {
    m_positive = pos_neg.substr(0, slash);
    m_negative = pos_neg.substr(slash + 1);
  }
}

VDlgEditRange::VDlgEditRange(plat::Handle parent)
    : plat::dlg::Dialog(kVariableTemplateId, parent), m_range(SRange::Empty()) {}

void VDlgEditRange::do_data_exchange(plat::dlg::DataExchange& dx) {
  // Exchanges a text only if the template has its control; otherwise the member keeps the value
  // the caller gave it.
  auto text = [this, &dx](int32_t id, std::string& value) {
    if (item(id) != plat::kNullHandle) dx.text(id, value);
  };
  text(kNameControl, m_name);
  text(kTitleControl, m_title);
  text(kComponentControl, m_component);
  text(kPositiveControl, m_positive);
  text(kNegativeControl, m_negative);
  if (item(kSubjectControl) != plat::kNullHandle) dx.check(kSubjectControl, m_subject);
}

bool VDlgEditRange::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle quantities = item(kQuantityControl);
  // Several reference units may name one quantity, so a name already in the list is passed over,
  // as is an empty one.
  for (const VUnit* reference : VUnitManager::Instance().GetReferenceUnits()) {
    const std::string quantity = reference->GetQuantityName();
    if (!quantity.empty() && FindItemExact(quantities, quantity) < 0) AddItem(quantities, quantity);
  }
  // A range that is unset or has no unit leaves the unit list empty, and on_ok then refuses until
  // a quantity and unit are chosen.
  if (m_range.IsSet() && m_range.unit != nullptr) {
    SelectComboItem(quantities, FindItemExact(quantities, m_range.unit->GetQuantityName()));
    FillUnits(m_range.unit);
  }
  EnableTexts();
  return true;
}

void VDlgEditRange::FillUnits(const VUnit* unit) {
  const plat::Handle units = item(kUnitControl);
  ResetItems(units);
  if (unit == nullptr) return;
  const std::string quantity = unit->GetQuantityName();
  for (const VUnit* standard : VUnitManager::Instance().GetStandardUnits()) {
    if (standard->GetQuantityName() == quantity && !standard->GetName().empty())
      AddItem(units, standard->GetName());
  }
  // The range's own unit wins over the one passed in when both measure the same quantity. Picking
  // another quantity and then coming back therefore selects the range's unit again, not the
  // reference unit.
  const VUnit* chosen =
      m_range.unit != nullptr && m_range.unit->GetQuantityName() == quantity ? m_range.unit : unit;
  int32_t index = FindItemExact(units, chosen->GetName());
  // The unit need not be among the standard ones, so it gets a row of its own to be selectable.
  if (index < 0) index = AddItem(units, chosen->GetName());
  SelectComboItem(units, index);
  ShowLimits(chosen);
}

const VUnit* VDlgEditRange::ChosenUnit() const {
  const plat::Handle units = item(kUnitControl);
  const int32_t index = ComboSelection(units);
  if (index < 0) return nullptr;
  const std::string text = ItemText(units, index);
  // Tested before the manager is asked, so that the row FillUnits selected for the range's unit
  // leads back to that same object.
  if (m_range.unit != nullptr && (plat::ascii_equal_ignoring_case(text, m_range.unit->GetName()) ||
                                  text == m_range.unit->GetSymbol()))
    return m_range.unit;
  return VUnitManager::Instance().FindUnit(text);
}

void VDlgEditRange::ShowLimits(const VUnit* unit) {
  if (unit == nullptr) return;
  // Converts from m_range, not from the edit boxes, so limits typed before a change of unit are
  // replaced.
  plat::ui::set_window_text(item(kLowControl), FormatLimit(unit->FromBase(m_range.minimum)));
  plat::ui::set_window_text(item(kHighControl), FormatLimit(unit->FromBase(m_range.maximum)));
}

void VDlgEditRange::EnableTexts() {
  const plat::Handle subject = item(kSubjectControl);
  if (subject == plat::kNullHandle) return;
  const bool ticked =
      plat::ui::send_message(subject, plat::ctl::bm::kGetCheck, 0, 0) == plat::ctl::kChecked;
  // The name is not in this list and stays editable while the box is ticked.
  for (int32_t id : {kComponentControl, kPositiveControl, kNegativeControl, kTitleControl}) {
    if (plat::Handle control = item(id)) plat::ui::enable_window(control, !ticked);
  }
}

bool VDlgEditRange::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (control_id == kQuantityControl && code == plat::ctl::cbn::kSelChange) {
    const plat::Handle quantities = item(kQuantityControl);
    const int32_t index = ComboSelection(quantities);
    if (index >= 0) {
      // An unknown quantity gives null, on which FillUnits empties the unit list and leaves the
      // limits as they are.
      FillUnits(VUnitManager::Instance().FindReferenceUnit(ItemText(quantities, index)));
    }
    return true;
  }
  if (control_id == kUnitControl && code == plat::ctl::cbn::kSelChange) {
    ShowLimits(ChosenUnit());
    return true;
  }
  if (control_id == kSubjectControl && code == plat::ctl::bn::kClicked) {
    EnableTexts();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgEditRange::on_ok() {
  // The limits are compared as typed, in the chosen unit. Equal limits are refused too: 5 and 5
  // fail, 5 and 5.1 pass.
  double low = 0.0;
  double high = 0.0;
  const VUnit* unit = ChosenUnit();
  // Text that is not a number is refused like a reversed range rather than read as 0.
  if (!ParseDecimal(ControlText(item(kLowControl)), low) ||
      !ParseDecimal(ControlText(item(kHighControl)), high) || !(low < high) || unit == nullptr) {
    plat::prompt::message_box(resources::ids::kPrefsIllegalRange, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  // Runs before m_range is touched, so a failed exchange leaves the old range whole and the dialog
  // open.
  if (!update_data(true)) return;
  m_range.minimum = unit->ToBase(low);
  m_range.maximum = unit->ToBase(high);
  m_range.unit = unit;
  m_range.status = SRange::kSet;
  end_dialog(plat::dlg::kIdOk);
}
