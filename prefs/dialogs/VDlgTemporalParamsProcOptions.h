#pragma once
// "Gait Cycle Parameter Generation Options" (180): the markers that measure step and stride
// length, the units of the temporal parameters, and three switches. A unit is chosen from its
// list by its exact text; a stored text the list does not hold shows no choice and, unless one
// is made, comes back empty.
//
// The caller sets the members before the dialog opens and reads them after OK. User-interface
// thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgTemporalParamsProcOptions : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 180;
  static constexpr int32_t kLeftMarkerControl = 181;
  static constexpr int32_t kRightMarkerControl = 182;
  static constexpr int32_t kCadenceControl = 184;
  static constexpr int32_t kSpeedControl = 185;
  static constexpr int32_t kStepTimeControl = 188;
  static constexpr int32_t kFootEventControl = 189;
  static constexpr int32_t kSupportControl = 190;
  static constexpr int32_t kLengthControl = 191;
  static constexpr int32_t kNominatedControl = 1179;
  static constexpr int32_t kAutogenerateControl = 1181;
  static constexpr int32_t kDisplayUnitsControl = 1205;

  explicit VDlgTemporalParamsProcOptions(plat::Handle parent);

  std::string m_left_foot_marker;
  std::string m_right_foot_marker;
  std::string m_cadence_unit;
  std::string m_speed_unit;
  std::string m_step_time_unit;
  std::string m_foot_event_unit;
  std::string m_support_unit;
  std::string m_stride_step_length_unit;
  int32_t m_nominated_cycles = 0;
  int32_t m_autogenerate = 0;
  int32_t m_display_units = 0;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
};
