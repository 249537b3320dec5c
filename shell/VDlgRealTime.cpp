/*
 * Binds the address edit to the string member through the dialog's data exchange.
 */
#include "shell/VDlgRealTime.h"

#include "platform/dlg/DataExchange.h"

VDlgRealTime::VDlgRealTime(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

void VDlgRealTime::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kAddressControl, m_address);
}
