#pragma once
// "Sticks" (property page 148) of a display set's appearance sheet: the stick shape (cylinders,
// ovoids, lines), the thickness mode (constant width in millimetres, or proportional width in
// per cent of the stick's length) and the stick length in per cent of the marker separation
// (50 to 150). Only the width edit of the chosen mode is enabled.
//
// The caller sets the values before the sheet opens and reads them back after OK: the constant
// width in metres, the proportional width and the length as fractions.
//
// User-interface thread only.

#include <cstdint>

#include "datamodel/VDouble.h"
#include "platform/dlg/PropertySheet.h"

class VDlgAppearenceDisplaySet : public plat::dlg::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 148;
  static constexpr int32_t kPercentWidthEdit = 1021;
  static constexpr int32_t kMillimetreWidthEdit = 1022;
  static constexpr int32_t kLengthEdit = 1020;
  static constexpr int32_t kCylinders = 1018;
  static constexpr int32_t kOvoids = 1019;
  static constexpr int32_t kLines = 1401;
  static constexpr int32_t kConstantWidth = 1016;
  static constexpr int32_t kProportionalWidth = 1017;

  VDlgAppearenceDisplaySet();

  // Per cent of the marker separation, 50 to 150.
  uint32_t length = 50;
  // 0 cylinders, 1 ovoids, 2 lines.
  int32_t stick_type = 0;
  // 0 constant width, 1 proportional width.
  int32_t width_mode = 0;
  VDouble constant_width;
  VDouble proportional_width;
  VDouble length_fraction;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  bool on_kill_active() override;

 private:
  void EnableWidths();
};
