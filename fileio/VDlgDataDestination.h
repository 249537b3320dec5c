#pragma once
// "Choose Destination for Imported Data" (dialog 207): the placeholders of a report that an
// imported trial may fill. The list box (control 1178) holds the name of every child of the
// report's root that is a placeholder or holds one, in child order; "Apply To Placeholder" (OK)
// is enabled once an entry is selected and takes its text, as does a double click on an entry;
// "Add To End" (Cancel) takes none.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "resources/strings/FileioStrings.h"

class VTreeNode;

class VDlgDataDestination : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = resources::ids::kDialogDataDestination;
  static constexpr int32_t kListBox = resources::ids::kDataDestinationList;

  explicit VDlgDataDestination(VTreeNode& root, plat::Handle parent = plat::kNullHandle);

  // kDialogOk with an entry chosen, else kDialogCancel (the chosen text is then empty).
  int DoModal();
  const std::string& GetChosen() const { return chosen_; }
  const std::vector<std::string>& GetEntries() const { return entries_; }

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  // The selected entry's index, -1 when none.
  int32_t Selection() const;

  std::vector<std::string> entries_;
  std::string chosen_;
};
