/*
 * Copies the names of suitable child nodes when constructed, offers them in a list box and hands
 * back the chosen text. DoModal runs the dialog, on_command follows the selection, and on_ok
 * stores the choice before the dialog closes. A list box row is used directly as an index into
 * entries_, so the two must stay in the same order.
 */
#include "fileio/VDlgDataDestination.h"

#include "datamodel/VTreeNode.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

namespace lb = plat::ctl::lb;
using plat::ui::LParam;

}  // namespace

VDlgDataDestination::VDlgDataDestination(VTreeNode& root, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {
  for (int32_t i = 0; i < root.GetChildCount(); ++i) {
    const VTreeNode* child = root.GetChild(i);
    // The names are kept as strings, so the dialog does not go back to the tree after
    // construction.
    if (child->IsPlaceholder(true)) entries_.push_back(child->GetDisplayName());
  }
}

int VDlgDataDestination::DoModal() {
  chosen_.clear();
  const int32_t result = do_modal();
  // An entry with an empty name counts as cancelled even after OK, because empty text is the sign
  // for no choice.
  if (result != plat::dlg::kIdOk || chosen_.empty()) {
    chosen_.clear();
    return plat::prompt::kDialogCancel;
  }
  return plat::prompt::kDialogOk;
}

bool VDlgDataDestination::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(kListBox);
  for (const std::string& entry : entries_) {
    plat::ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(entry.c_str()));
  }
  // A freshly filled list has no selection, so OK waits for the first selection change.
  plat::ui::enable_window(item(plat::dlg::kIdOk), false);
  return true;
}

int32_t VDlgDataDestination::Selection() const {
  const plat::ui::LResult current = plat::ui::send_message(item(kListBox), lb::kGetCurSel, 0, 0);
  // The list box reports a negative value when nothing is selected; the upper bound keeps the
  // result usable as an index into entries_.
  if (current < 0 || current >= static_cast<plat::ui::LResult>(entries_.size())) return -1;
  return static_cast<int32_t>(current);
}

bool VDlgDataDestination::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) != kListBox) return plat::dlg::Dialog::on_command(id, code, control);
  if (code == plat::ctl::lbn::kSelChange) {
    plat::ui::enable_window(item(plat::dlg::kIdOk), Selection() >= 0);
  } else if (code == plat::ctl::lbn::kDblClk && Selection() >= 0) {
    on_ok();
  }
  return true;
}

void VDlgDataDestination::on_ok() {
  const int32_t selected = Selection();
  // Only an entry of the list can be chosen: "Apply To Placeholder" stays disabled otherwise.
  if (selected < 0) return;
  chosen_ = entries_[static_cast<size_t>(selected)];
  plat::dlg::Dialog::on_ok();
}
