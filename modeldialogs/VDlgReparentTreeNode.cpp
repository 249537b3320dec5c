/*
 * Offers the candidates in a combo box whose items carry the node's address behind its display
 * name, so sorting or equal names do not affect which node on_ok() finds. The pointers are
 * borrowed: the nodes must outlive the dialog and any use of GetChosen(), which stays null until
 * OK.
 */
#include "modeldialogs/VDlgReparentTreeNode.h"

#include "datamodel/VTreeNode.h"
#include "modeldialogs/ModelDialogControls.h"
#include "platform/res/DialogTemplate.h"

using namespace model_dialogs;

VDlgReparentTreeNode::VDlgReparentTreeNode(const std::vector<VTreeNode*>& candidates,
                                           plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), candidates_(candidates) {}

int32_t VDlgReparentTreeNode::DoModal() {
  // The caption is the window's from the start, so that the question names it.
  if (!caption.empty() && dialog_template() != nullptr) {
    // A copy takes the caption, then set_template() hands it over before the dialog runs.
    plat::res::DialogTemplate captioned = *dialog_template();
    captioned.caption = caption;
    set_template(captioned);
  }
  return do_modal();
}

bool VDlgReparentTreeNode::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle combo = item(kNodeControl);
  for (VTreeNode* node : candidates_) {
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
