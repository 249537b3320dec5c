#pragma once
// "Set Real Time Engine IP Address" (dialog 225): one address in edit 1026. The real-time
// commands use it for the engine's address and for the hardware unit's. The address starts
// empty; the caller sets it before the dialog opens and reads it after OK.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgRealTime : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 225;
  static constexpr int32_t kAddressControl = 1026;

  explicit VDlgRealTime(plat::Handle parent = plat::kNullHandle);

  std::string m_address;

 protected:
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
};
