#pragma once
// "Select placeholders" (dialog 167): which trials of a report become placeholders when the
// report is saved as a template. The list shows the root's trials, each with a check box, checked
// when the trial already is a placeholder. OK marks each checked trial's subtree as placeholder
// and clears the mark of each unchecked one; Cancel changes nothing.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "platform/dlg/Dialog.h"

class VTreeNode;

class VDlgPlaceholder : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 167;
  // The list view's state images: 1 unchecked, 2 checked.
  static constexpr uint32_t kUnchecked = 1u << 12;
  static constexpr uint32_t kChecked = 2u << 12;

  explicit VDlgPlaceholder(VTreeNode* root, plat::Handle parent = plat::kNullHandle);

  // The trials the list shows, in row order.
  const std::vector<VTreeNode*>& GetTrials() const { return trials_; }

 protected:
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  VTreeNode* root_;
  std::vector<VTreeNode*> trials_;
};
