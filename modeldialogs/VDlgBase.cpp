#include "modeldialogs/VDlgBase.h"

#include "datamodel/VDataExpressionValue.h"
#include "platform/ui/Window.h"

VDlgBase::VDlgBase(VDataExpressionValue& value, VTreeNode& subject, uint32_t dialog_id,
                   plat::Handle parent)
    : VDlgNonModal(&value, &subject, dialog_id, parent) {}

VDataExpressionValue& VDlgBase::GetValue() const {
  return *static_cast<VDataExpressionValue*>(GetElement());
}

bool VDlgBase::on_init_dialog() {
  VDlgNonModal::on_init_dialog();
  plat::ui::set_window_text(handle(), title_);
  return true;
}

bool VDlgBase::IsNewElement() const {
  return GetElement() != nullptr && GetValue().IsNotYetPlaced();
}

void VDlgBase::on_ok() {
  if (IsClosing()) return;
  // A refused value leaves the editor open on it, before the name is looked at.
  if (!update_data(true)) return;
  if (GetElement() && GetValue().RefuseName(GetNameField(), GetNode())) {
    if (const plat::Handle name = item(kNameControl)) goto_item(name);
    return;
  }
  if (GetElement() && GetValue().RefuseExpression(GetNameField(), BuildExpression(), GetNode())) {
    return;
  }
  VDlgNonModal::on_ok();
}

void VDlgBase::ApplyOnOk() {
  if (!GetElement()) return;
  VDataExpressionValue::SNameParts& record = GetValue().GetEditRecord();
  record.name = GetNameField();
  record.expression = BuildExpression();
  committed_ = true;
}

void VDlgBase::EndEditing(bool ok) {
  if (!GetElement()) return;
  if (ok && committed_) {
    // The value renames itself from the record: a refused name is told and leaves it unplaced.
    GetValue().EndEdit(reinterpret_cast<intptr_t>(GetNode()), 1);
    return;
  }
  if (IsNewElement()) {
    GetValue().SetEditor(nullptr);
    return;
  }
  GetValue().EndEdit(reinterpret_cast<intptr_t>(GetNode()), 0);
}
