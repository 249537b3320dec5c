#pragma once
// "Variable Ranges" (173): the store's variable-range list on two tabs, "Variables" and
// "Subject Measurements", one row per entry of the tab's kind, sorted by name. "Edit" (or a
// double click) edits the selected entry in "Variable Properties"; "Add" makes a new entry of
// the tab's kind, starting from the range edited last; "Close" ends the dialog with OK.
//
// The dialog works on the live list: added and edited entries stay in it however the dialog
// ends. User-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "prefstore/SRange.h"

struct SVarRange;

class VDlgVariableRange : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 173;
  static constexpr int32_t kTabControl = 1332;
  static constexpr int32_t kListControl = 1035;
  static constexpr int32_t kEditButton = 1070;
  static constexpr int32_t kAddButton = 1072;
  static constexpr int32_t kCloseButton = 1071;

  VDlgVariableRange(std::vector<std::unique_ptr<SVarRange>>& ranges, plat::Handle parent);

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  // 1 on the "Subject Measurements" tab, else 0.
  int32_t ActiveKind() const;
  void FillList();
  void EditSelected();
  void AddEntry();

  std::vector<std::unique_ptr<SVarRange>>& ranges_;
  SRange last_range_;
};
