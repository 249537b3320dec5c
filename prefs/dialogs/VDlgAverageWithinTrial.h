#pragma once
// "Average Within Trial" (290): which data kinds a trial's cycles are averaged for, whether
// contexts are averaged together, whether only the nominated cycles count, and the number of
// sample points. The check boxes carry the data kinds as their ids. Cancel is button 8; Escape
// does nothing.
//
// The caller sets the members before the dialog opens and reads them after OK. User-interface
// thread only.

#include <array>
#include <cstdint>

#include "platform/dlg/Dialog.h"

class VDlgAverageWithinTrial : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 290;
  static constexpr int32_t kCancelButton = 8;
  static constexpr int32_t kAcrossContextsControl = 1090;
  static constexpr int32_t kNominatedControl = 1174;
  static constexpr int32_t kSamplePointsControl = 1092;
  // The data kinds in the order of the check boxes: angles, forces, moments, powers, scalars,
  // analogue data and temporal parameters.
  static constexpr std::array<int32_t, 7> kKinds = {3, 4, 2, 6, 10, 30, 5};

  explicit VDlgAverageWithinTrial(plat::Handle parent);

  // One switch per kind of kKinds, in that order.
  std::array<int32_t, 7> m_kinds{};
  int32_t m_across_contexts = 0;
  int32_t m_nominated_cycles = 0;
  int32_t m_sample_points = 0;
  // The fewest sample points OK takes; fewer are refused and the dialog stays open.
  static constexpr int32_t kLeastSamplePoints = 2;

 protected:
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_cancel() override {}
};
