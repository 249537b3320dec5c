#include "prefs/dialogs/VDlgAverageWithinTrial.h"

#include <cstdint>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"

VDlgAverageWithinTrial::VDlgAverageWithinTrial(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

void VDlgAverageWithinTrial::do_data_exchange(plat::dlg::DataExchange& dx) {
  for (size_t i = 0; i < kKinds.size(); ++i) dx.check(kKinds[i], m_kinds[i]);
  dx.check(kAcrossContextsControl, m_across_contexts);
  dx.check(kNominatedControl, m_nominated_cycles);
  dx.number(kSamplePointsControl, m_sample_points);
  // A cycle's average runs from its 0 to its 100 percent: fewer than two points make no curve.
  if (dx.saving()) dx.range(m_sample_points, kLeastSamplePoints, INT32_MAX);
}

bool VDlgAverageWithinTrial::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) == kCancelButton && code == plat::ctl::bn::kClicked) {
    end_dialog(plat::dlg::kIdCancel);
    return true;
  }
  // The check box of the moments carries the id of Cancel: a click on it is a click on a box.
  if (id == static_cast<uint32_t>(plat::dlg::kIdCancel)) return true;
  return plat::dlg::Dialog::on_command(id, code, control);
}
