#pragma once
// "Select Window" (dialog 297), which the Window menu's "More Windows..." opens: every open
// report's window by the title the Window menu lists it under, in the menu's order, the one in
// front selected. OK, or a double click on a row, takes the selected row; Cancel takes none.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "resources/strings/ShellStrings.h"

class VDlgSelectWindow : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = resources::ids::kDialogSelectWindow;
  static constexpr int32_t kList = resources::ids::kSelectWindowList;

  // The titles in the Window menu's order and the row of the window in front (-1: none).
  VDlgSelectWindow(std::vector<std::string> titles, int32_t current,
                   plat::Handle parent = plat::kNullHandle);

  // The row chosen after OK; -1 after Cancel.
  int32_t GetChosen() const { return chosen_; }

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  // The selected row, -1 when none.
  int32_t Selection() const;

  std::vector<std::string> titles_;
  int32_t current_ = -1;
  int32_t chosen_ = -1;
};
