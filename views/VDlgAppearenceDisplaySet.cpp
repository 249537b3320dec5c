/*
 * Converts between the stored values (metres and fractions) and the whole millimetres and per
 * cents on the page. on_init_dialog fills the controls and on_kill_active reads them back. The
 * length and the radio choices go through do_data_exchange, while the two width edits are written
 * and parsed by hand.
 */
#include "views/VDlgAppearenceDisplaySet.h"

#include <cmath>
#include <string>

#include "datamodel/VString.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/ui/Window.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Millimetres, in which the constant width is shown and typed.
VUnit* Millimetres() { return VUnitManager::Instance().FindUnit("mm"); }

// Rounds halves upwards: 2.5 gives 3 and -2.5 gives -2. A plain cast would turn 1.15 * 100.0,
// which falls just below 115 in binary, into 114.
int32_t Rounded(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

}  // namespace

VDlgAppearenceDisplaySet::VDlgAppearenceDisplaySet() : plat::dlg::PropertyPage(kTemplateId) {}

bool VDlgAppearenceDisplaySet::on_init_dialog() {
  // Worked out before the base class runs, so an exchange started there already finds the per
  // cent.
  length = static_cast<uint32_t>(Rounded(length_fraction.GetValue() * 100.0));
  plat::dlg::PropertyPage::on_init_dialog();
  const VUnit* mm = Millimetres();
  // With no "mm" unit to be found, the stored metres are multiplied directly: 0.005 shows as 5.
  const double shown =
      mm ? mm->FromBase(constant_width.GetValue()) : constant_width.GetValue() * 1000.0;
  plat::ui::set_window_text(item(kMillimetreWidthEdit), std::to_string(Rounded(shown)));
  plat::ui::set_window_text(item(kPercentWidthEdit),
                            std::to_string(Rounded(proportional_width.GetValue() * 100.0)));
  EnableWidths();
  return true;
}

void VDlgAppearenceDisplaySet::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.number(kLengthEdit, length);
  // The limits apply only when reading the controls, so a stored length outside them can still be
  // shown.
  if (dx.saving()) dx.range(static_cast<int32_t>(length), 50, 150);
  dx.radio(kCylinders, stick_type);
  dx.radio(kConstantWidth, width_mode);
}

void VDlgAppearenceDisplaySet::EnableWidths() {
  plat::ui::enable_window(item(kMillimetreWidthEdit), width_mode == 0);
  plat::ui::enable_window(item(kPercentWidthEdit), width_mode == 1);
}

bool VDlgAppearenceDisplaySet::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if ((control_id == kConstantWidth || control_id == kProportionalWidth) &&
      code == plat::ctl::bn::kClicked) {
    // The mode is set from the click itself, so EnableWidths has the new choice without an
    // exchange of the whole page, which could refuse a half-typed length.
    width_mode = control_id == kConstantWidth ? 0 : 1;
    EnableWidths();
    return true;
  }
  return plat::dlg::PropertyPage::on_command(id, code, control);
}

bool VDlgAppearenceDisplaySet::on_kill_active() {
  // A refusal by the base class returns before any stored width or fraction is written.
  if (!plat::dlg::PropertyPage::on_kill_active()) return false;
  // The millimetres typed are read as millimetres, whatever the unit of the stored width.
  VDouble typed_width(0.0, Millimetres());
  VString width_text(plat::ui::window_text(item(kMillimetreWidthEdit)));
  typed_width.Parse(width_text);
  constant_width.SetValue(typed_width.GetValue());
  VDouble typed_percent;
  VString percent_text(plat::ui::window_text(item(kPercentWidthEdit)));
  typed_percent.Parse(percent_text);
  // Per cent back to a fraction: 25 typed is stored as 0.25.
  proportional_width.SetValue(typed_percent.GetValue() * 0.01);
  length_fraction.SetValue(length * 0.01);
  return true;
}
