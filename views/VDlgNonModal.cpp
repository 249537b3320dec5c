/*
 * Runs modeless editors, each bound to an element and a tree node. Open creates the window and
 * puts the editor in a list that owns it; edits call MarkChanged, and Apply sends them out as
 * updates of the element. Close ends the edit, lets go of element and node, and moves the editor
 * to a second list, which the next Open or DeleteClosed empties.
 */
#include "views/VDlgNonModal.h"

#include <algorithm>
#include <vector>

#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "platform/ui/Window.h"

namespace {

std::vector<std::unique_ptr<VDlgNonModal>>& OpenEditors() {
  static std::vector<std::unique_ptr<VDlgNonModal>> editors;
  return editors;
}

// Closed editors wait here until nothing of theirs is on the stack any more.
std::vector<std::unique_ptr<VDlgNonModal>>& ClosedEditors() {
  static std::vector<std::unique_ptr<VDlgNonModal>> editors;
  return editors;
}

}  // namespace

VDlgNonModal::VDlgNonModal(VDataBarElement* element, VTreeNode* node, uint32_t dialog_id,
                           plat::Handle parent)
    : plat::dlg::Dialog(dialog_id, parent), element_(element), node_(node) {}

VDlgNonModal::~VDlgNonModal() = default;

VTreeNode* VDlgNonModal::GetNode() const { return static_cast<VTreeNode*>(node_.get()); }

void VDlgNonModal::CloseEditorsIn(const std::function<bool(const VTreeNode* top)>& picks) {
  // Gathers the picks first, because Close takes editors out of the list this loop walks. The
  // plain pointers outlast a Close, since closed editors are parked and not deleted.
  std::vector<VDlgNonModal*> picked;
  for (const auto& editor : OpenEditors()) {
    VTreeNode* top = editor->GetNode();
    while (top != nullptr && top->GetParent() != nullptr) top = top->GetParent();
    // An editor without a node passes null here, so the predicate must accept it.
    if (picks(top)) picked.push_back(editor.get());
  }
  for (VDlgNonModal* editor : picked) {
    if (!editor->closing_) editor->Close(false);
  }
}

bool VDlgNonModal::Create() {
  if (!create()) return false;
  plat::ui::show_window(handle(), plat::ui::sw::kShowNormal);
  return true;
}

VDlgNonModal* VDlgNonModal::Open(std::unique_ptr<VDlgNonModal> editor) {
  DeleteClosed();
  if (!editor || !editor->Create()) return nullptr;
  OpenEditors().push_back(std::move(editor));
  return OpenEditors().back().get();
}

// Destroys the parked editors, so it must not run while a method of one of them is still on the
// stack.
void VDlgNonModal::DeleteClosed() { ClosedEditors().clear(); }

size_t VDlgNonModal::OpenCount() { return OpenEditors().size(); }

VDlgNonModal* VDlgNonModal::GetOpen(size_t index) {
  return index < OpenEditors().size() ? OpenEditors()[index].get() : nullptr;
}

bool VDlgNonModal::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  EnablePreview(false);
  return true;
}

bool VDlgNonModal::Apply() {
  if (!update_data(true)) return false;
  // False also means there was nothing to apply, not only that a value was refused.
  if (!element_ || !changed_) return false;
  VHint hint(element_.get());
  element_->Update(kCodeDataChanged, &hint);
  // The follow-up goes out as a second update, after the first has returned, with the same hint.
  element_->Update(kCodeDataChangedFollowUp, &hint);
  // Remembers that something was sent, since changed_ is cleared next and EndEditing must still
  // report the edit after a cancel.
  applied_ = true;
  changed_ = false;
  EnablePreview(false);
  return true;
}

void VDlgNonModal::MarkChanged() {
  changed_ = true;
  EnablePreview(!IsNewElement());
}

void VDlgNonModal::EnablePreview(bool enable) {
  const plat::Handle preview = item(kPreviewControl);
  if (preview != plat::kNullHandle) plat::ui::enable_window(preview, enable);
}

void VDlgNonModal::on_ok() {
  if (closing_) return;
  // A refused value leaves the editor open on it.
  if (!update_data(true)) return;
  // The result is ignored on purpose: an unchanged editor gets false here and must still close.
  Apply();
  ApplyOnOk();
  Close(true);
}

void VDlgNonModal::on_cancel() {
  if (closing_) return;
  Close(false);
}

bool VDlgNonModal::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (id == kPreviewControl && code == 0) {
    Apply();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgNonModal::EndEditing(bool ok) {
  if (!element_) return;
  if (ok) {
    element_->EndEdit(reinterpret_cast<intptr_t>(GetNode()), 0);
    return;
  }
  if (IsNewElement()) {
    // Dropped with the editor: nothing else holds a new element.
    element_->SetEditor(nullptr);
    return;
  }
  // Passes 1 when there are edits pending or already applied, 0 when the element was left alone.
  element_->EndEdit(reinterpret_cast<intptr_t>(GetNode()), changed_ || applied_ ? 1 : 0);
}

void VDlgNonModal::Close(bool ok) {
  // Set before the window goes, so an OK or Cancel arriving meanwhile returns at once.
  closing_ = true;
  end_dialog(ok ? plat::dlg::kIdOk : plat::dlg::kIdCancel);
  if (handle() != plat::kNullHandle && is_open()) {
    // The window would not go: the editor stays open and nothing is called.
    closing_ = false;
    return;
  }
  // Must come before the resets, as it needs both the element and the node.
  EndEditing(ok);
  element_.reset();
  node_.reset();
  auto& open = OpenEditors();
  const auto found = std::find_if(open.begin(), open.end(),
                                  [this](const auto& editor) { return editor.get() == this; });
  // An editor that was not opened through Open is in no list and stays with its owner.
  if (found == open.end()) return;
  // Close may be running inside this editor's own on_ok, so the object is moved and not destroyed.
  // The move comes before the erase, which then removes only an empty slot.
  ClosedEditors().push_back(std::move(*found));
  open.erase(found);
}
