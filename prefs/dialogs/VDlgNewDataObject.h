#pragma once
// "Paste to New Data Object" (228): the name, time range and unit of a time series made from
// pasted text. OK is enabled only for a name, a start and a stop made of digits and points
// alone (no sign, no exponent) with the stop after the start, and a unit the unit manager
// knows other than its default unit.
//
// The caller sets the four texts before the dialog opens and reads them after OK.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgNewDataObject : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 228;
  static constexpr int32_t kNameControl = 1233;
  static constexpr int32_t kStartControl = 1234;
  static constexpr int32_t kStopControl = 1235;
  static constexpr int32_t kUnitControl = 1076;

  explicit VDlgNewDataObject(plat::Handle parent);

  std::string m_name;
  std::string m_start;
  std::string m_stop;
  std::string m_unit;

  // Whether the four texts may be taken: the rule that enables OK.
  static bool IsAcceptable(const std::string& name, const std::string& start,
                           const std::string& stop, const std::string& unit);

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  // Enables OK as the edits stand.
  void Validate();
};
