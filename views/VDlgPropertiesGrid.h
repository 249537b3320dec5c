#pragma once
// "Grid Settings" (dialog 234): the spacing and mark size of a graph's grid and its primary,
// secondary and background colours, each on a colour button that shows it and opens the colour
// chooser. Opened only from the label dialog's "Set Grid Properties"; the opener fills the
// members and reads them back after OK.
//
// User-interface thread only.

#include <cstdint>

#include "platform/dlg/Dialog.h"

class VDlgPropertiesGrid : public plat::dlg::Dialog {
 public:
  static constexpr int32_t kSpacingControl = 1265;
  static constexpr int32_t kMarkSizeControl = 1266;
  static constexpr int32_t kPrimaryButton = 1264;
  static constexpr int32_t kSecondaryButton = 1256;
  static constexpr int32_t kBackgroundButton = 1257;

  explicit VDlgPropertiesGrid(plat::Handle parent = plat::kNullHandle);

  double spacing = 0.0;
  int32_t mark_size = 0;
  uint32_t primary_colour = 0;
  uint32_t secondary_colour = 0;
  uint32_t background_colour = 0;

  // 1 for OK, 2 for Cancel (also when the dialog cannot be shown). A field that holds no number
  // keeps its value.
  virtual int DoModal();

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::dlg::LResult on_message(uint32_t message, plat::dlg::WParam wparam,
                                plat::dlg::LParam lparam) override;
};
