/*
 * Lets the person pick one tree node from a list of candidates. Opening fills the combo box with
 * the nodes' names, and OK stores the pick in chosen_. The caption must be set before the dialog
 * opens.
 */
#include "subjectmodel/dialogs/VDlgReparentTreeNode.h"

#include "datamodel/VTreeNode.h"
#include "platform/ui/Window.h"
#include "subjectmodel/dialogs/ModelDialogControls.h"

using namespace model_dialogs;

VDlgReparentTreeNode::VDlgReparentTreeNode(const std::vector<VTreeNode*>& candidates,
                                           plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), candidates_(candidates) {}

bool VDlgReparentTreeNode::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  if (!caption.empty()) plat::ui::set_window_text(handle(), caption);
  const plat::Handle combo = item(kNodeControl);
  for (VTreeNode* node : candidates_) {
    // The item carries the node's pointer, so folders with equal names stay distinct; the nodes
    // must outlive the dialog.
    AddComboItem(combo, node->GetDisplayName(), reinterpret_cast<intptr_t>(node));
  }
  SetText(item(kTextControl), "");
  return true;
}

void VDlgReparentTreeNode::on_ok() {
  const plat::Handle combo = item(kNodeControl);
  chosen_ = reinterpret_cast<VTreeNode*>(ComboItemData(combo, ComboSelection(combo)));
  plat::dlg::Dialog::on_ok();
}
