#pragma once
// "Choose Destination for Imported Data" (dialog 207): the placeholders of a report that an
// imported trial may fill. The list box (control 1178) holds the name of every child of the
// report's root that is a placeholder or holds one, in child order; "Apply To Placeholder" (OK)
// is enabled once an entry is selected and takes its text; "Add To End" (Cancel) takes none.
//
// Fields of the dialog request: "1178" the entries, one per line, and "Selection" the entry
// the person selected (empty for none).
//
// User-interface thread only.

#include <string>
#include <vector>

class VTreeNode;

class VDlgDataDestination {
 public:
  static constexpr uint32_t kListBox = 1178;

  explicit VDlgDataDestination(VTreeNode& root);

  // kDialogOk with an entry chosen, else kDialogCancel (the chosen text is then empty).
  int DoModal();
  const std::string& GetChosen() const { return chosen_; }
  const std::vector<std::string>& GetEntries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
  std::string chosen_;
};
