#pragma once
// "Normalization Properties" (238): the store's normalisation schemes, one row each in list
// order, and the default scheme's name. "Add" appends a new scheme ("General" to "General", red,
// green and blue), "Edit" (or a double click) edits the selected one in "Normalization Entry",
// "Set Default" makes the selected scheme the default, "Close" ends the dialog with OK.
//
// The dialog works on the live list; the caller persists it. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

struct SNormInfo;

class VDlgNormalisationProperties : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 238;
  static constexpr int32_t kListControl = 1289;
  static constexpr int32_t kDefaultText = 1308;
  static constexpr int32_t kAddButton = 1285;
  static constexpr int32_t kEditButton = 1287;
  static constexpr int32_t kSetDefaultButton = 1309;

  VDlgNormalisationProperties(std::vector<std::unique_ptr<SNormInfo>>& schemes,
                              plat::Handle parent);

  std::string m_default_scheme;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  void FillList();
  std::vector<std::string> SchemeNames() const;
  void AddScheme();
  void EditSelected();
  void SetDefault();

  std::vector<std::unique_ptr<SNormInfo>>& schemes_;
};
