/*
 * Converts percentages between the tenths the caller keeps and the doubles the edit fields
 * exchange. The constructor divides by ten, do_data_exchange() moves values to and from the
 * controls, and on_ok() reads, narrows and clamps them before the getters round back. Thus 300
 * comes in, 30 is shown and 300 goes out.
 */
#include "modeldialogs/VDlgVirtualMarkerSettings.h"

#include <algorithm>
#include <cmath>

#include "modeldialogs/ModelDialogControls.h"
#include "platform/dlg/DataExchange.h"

using namespace model_dialogs;

namespace {

// Single precision, as the fields show the percentages.
double Shown(double value) { return static_cast<double>(static_cast<float>(value)); }

// Halves go upwards on both sides of zero: 0.25 gives 3, -0.25 gives -2.
int32_t Tenths(double percent) { return static_cast<int32_t>(std::floor(percent * 10.0 + 0.5)); }

}  // namespace

VDlgVirtualMarkerSettings::VDlgVirtualMarkerSettings(const std::string& name, int32_t percent1,
                                                     int32_t percent2, bool two_percentages,
                                                     plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent),
      name_(name),
      percent1_(Shown(percent1 / 10.0)),
      percent2_(Shown(percent2 / 10.0)),
      two_(two_percentages) {}

int32_t VDlgVirtualMarkerSettings::GetPercent1() const { return Tenths(percent1_); }
int32_t VDlgVirtualMarkerSettings::GetPercent2() const { return Tenths(percent2_); }

bool VDlgVirtualMarkerSettings::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  Show(item(kSecondaryLabel), two_);
  return true;
}

void VDlgVirtualMarkerSettings::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, name_);
  dx.number(kPrimaryControl, percent1_);
  // With one percentage the second is never read, so it returns as it was given.
  if (two_) dx.number(kSecondaryControl, percent2_);
}

void VDlgVirtualMarkerSettings::on_ok() {
  if (!update_data(true)) return;
  percent1_ = Shown(percent1_);
  percent2_ = Shown(percent2_);
  const double held1 = std::clamp(percent1_, -kLimit, kLimit);
  const double held2 = std::clamp(percent2_, -kLimit, kLimit);
  if (held1 != percent1_ || held2 != percent2_) {
    percent1_ = held1;
    percent2_ = held2;
    update_data(false);
  }
  end_dialog(plat::dlg::kIdOk);
}
