/*
 * Offers a fixed set of unit texts for each temporal parameter and carries the settings between
 * the members and the controls. One table fills the boxes, and do_data_exchange serves both
 * directions, matching units by text when loading and reading the chosen text when saving. The
 * boxes must be filled before a load, or no unit would be found.
 */
#include "prefs/dialogs/VDlgTemporalParamsProcOptions.h"

#include <initializer_list>

#include "platform/dlg/DataExchange.h"
#include "prefs/dialogs/VPreferenceDialogs.h"

using namespace prefs_dialogs;

namespace {

struct UnitList {
  int32_t id;
  std::initializer_list<const char*> units;
};

// These texts are also the values stored in the members, so changing a spelling here stops values
// saved with the old one from being matched.
const UnitList kUnitLists[] = {
    {VDlgTemporalParamsProcOptions::kCadenceControl,
     {"steps/min", "steps/s", "strides/min", "strides/s"}},
    {VDlgTemporalParamsProcOptions::kSpeedControl,
     {"m/s", "m/min", "cm/s", "mm/s", "in/s", "ft/s", "yds/s"}},
    {VDlgTemporalParamsProcOptions::kStepTimeControl, {"s", "%"}},
    {VDlgTemporalParamsProcOptions::kFootEventControl, {"s", "%"}},
    {VDlgTemporalParamsProcOptions::kSupportControl, {"s", "%"}},
    {VDlgTemporalParamsProcOptions::kLengthControl, {"m", "cm", "mm", "yds", "ft", "in"}},
};

}  // namespace

VDlgTemporalParamsProcOptions::VDlgTemporalParamsProcOptions(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgTemporalParamsProcOptions::on_init_dialog() {
  for (const UnitList& list : kUnitLists) {
    const plat::Handle box = item(list.id);
    for (const char* unit : list.units) AddItem(box, unit);
  }
  // The base class runs after the boxes are filled, so any loading it does finds the units there.
  return plat::dlg::Dialog::on_init_dialog();
}

void VDlgTemporalParamsProcOptions::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kLeftMarkerControl, m_left_foot_marker);
  dx.text(kRightMarkerControl, m_right_foot_marker);
  // Pairing each box with a pointer to its member lets one loop serve both loading and saving; a
  // new unit box needs an entry here and in kUnitLists.
  const std::pair<int32_t, std::string*> units[] = {
      {kCadenceControl, &m_cadence_unit},    {kSpeedControl, &m_speed_unit},
      {kStepTimeControl, &m_step_time_unit}, {kFootEventControl, &m_foot_event_unit},
      {kSupportControl, &m_support_unit},    {kLengthControl, &m_stride_step_length_unit}};
  for (const auto& [id, value] : units) {
    const plat::Handle box = item(id);
    if (dx.saving()) {
      // A negative index means that nothing is chosen.
      const int32_t index = ComboSelection(box);
      *value = index >= 0 ? ItemText(box, index) : std::string();
    } else {
      SelectComboItem(box, FindItemExact(box, *value));
    }
  }
  dx.check(kNominatedControl, m_nominated_cycles);
  dx.check(kAutogenerateControl, m_autogenerate);
  dx.check(kDisplayUnitsControl, m_display_units);
}
