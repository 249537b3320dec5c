#pragma once
// "Reparent" (dialog 267): the folders a segment folder may move under, by name in a sorted
// list. The caller sets the caption; OK gives the chosen folder, none when nothing is chosen.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VTreeNode;

class VDlgReparentTreeNode : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 267;
  static constexpr int32_t kNodeControl = 1398;
  static constexpr int32_t kTextControl = 1397;

  VDlgReparentTreeNode(const std::vector<VTreeNode*>& candidates,
                       plat::Handle parent = plat::kNullHandle);

  std::string caption;
  // Runs the dialog under its caption; the id it ended with.
  int32_t DoModal();
  // After OK: the chosen folder, or null.
  VTreeNode* GetChosen() const { return chosen_; }

 protected:
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  std::vector<VTreeNode*> candidates_;
  VTreeNode* chosen_ = nullptr;
};
