#pragma once
// "Add Tessark Rule" (285): an import rule of a template's placeholder, a discrete-data field
// of the data-management control and the value a trial must have there (several permitted
// values separated with ';'). OK needs both; otherwise it says so and the dialog stays open.
//
// The caller sets the two texts before the dialog opens and reads them after OK.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgTessarkRule : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 285;
  static constexpr int32_t kFieldControl = 1344;
  static constexpr int32_t kValueControl = 1343;

  explicit VDlgTessarkRule(plat::Handle parent);

  std::string m_field;
  std::string m_value;

 protected:
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  void on_ok() override;
};
