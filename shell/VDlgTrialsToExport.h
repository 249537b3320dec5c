#pragma once
// "Select Trials to Export" (dialog 289): the trials to send to Excel, each with a check box (all
// unchecked at first, in the caller's order), and the folder the workbooks go to (edit 1462,
// starting with the preference "Excel Export Folder"; "..." picks it in the folder dialog). On OK
// the names are the ticked ones, in list order, and the folder is stored back into the
// preference.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VDlgTrialsToExport : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 289;
  // The list view's state images: 1 unchecked, 2 checked.
  static constexpr uint32_t kUnchecked = 1u << 12;
  static constexpr uint32_t kChecked = 2u << 12;

  explicit VDlgTrialsToExport(plat::Handle parent = plat::kNullHandle);

  // Before: every trial's name; after OK: the ticked ones.
  std::vector<std::string> m_names;
  // After OK: the rows of the ticked names in the caller's list (trials may share a name).
  std::vector<size_t> m_rows;
  // After OK: the folder the workbooks go to.
  std::string m_folder;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
};
