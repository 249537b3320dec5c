#pragma once
// "Parameter Setup" (249): which temporal parameters a report shows, in which order, and under
// which captions. "Available:" holds the fixed parameter names; "->" (or a double click there)
// adds the chosen ones that "Selected:" does not yet begin with, each as its own caption; "<-"
// (or a double click in "Selected:") removes the chosen rows; "Up" and "Down" move them; a
// double click in "Translation:" asks for a new caption.
//
// The caller sets the two lists (names and captions, position by position) before the dialog
// opens; OK refills them from the dialog, an empty caption becoming the name. User-interface
// thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VDlgParamSetup : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 249;
  static constexpr int32_t kAvailableList = 1315;
  static constexpr int32_t kSelectedList = 1316;
  static constexpr int32_t kTranslationList = 1317;
  static constexpr int32_t kAddButton = 1285;
  static constexpr int32_t kRemoveButton = 1286;
  static constexpr int32_t kUpButton = 1318;
  static constexpr int32_t kDownButton = 1319;

  explicit VDlgParamSetup(plat::Handle parent);

  // The parameters "Available:" offers, in order.
  static const std::vector<std::string>& AvailableParameters();

  std::vector<std::string> m_names;
  std::vector<std::string> m_translations;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  std::vector<int32_t> SelectedRows(int32_t list_id) const;
  void AddChosen();
  void RemoveChosen();
  void Move(bool up);
  void EditTranslation();
  void InsertPair(int32_t at, const std::string& name, const std::string& translation);
  void RemovePair(int32_t at);
};
