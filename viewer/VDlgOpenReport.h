#pragma once
// The Open Report dialog (template 183): the viewer's start step offers the reports found beside
// the program in it when there are several. The titles are listed in the order given, even
// though the list box's style sorts; "Open" stays disabled until an item is selected. After
// "Open" the chosen title is the selected item's text; after Cancel it stays empty. Letters typed
// in the list pick the next title that starts with them.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/TypeAhead.h"

class VDlgOpenReport : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 183;
  static constexpr int32_t kListControl = 1109;

  // The titles are the caller's and must outlive the dialog.
  explicit VDlgOpenReport(const std::vector<std::string>& titles,
                          plat::Handle parent = plat::kNullHandle);

  const std::string& GetChosenTitle() const { return chosen_title_; }

  // Letters typed in the list pick a title by its start.
  bool dialog_message(const plat::ui::Message& m) override;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  const std::vector<std::string>& titles_;
  plat::Handle list_ = plat::kNullHandle;
  std::string chosen_title_;
  plat::dlg::TypeAhead type_ahead_;
};
