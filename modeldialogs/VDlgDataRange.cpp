/*
 * Lets the person pick an angle, one of its components and two limits. The lists carry the choice
 * as item data: a VData pointer in the first, a component index in the second. Changing the angle
 * sets data_ and refills the components from it, and OK checks the numbers before it reads both
 * lists back into the members the caller queries.
 */
#include "modeldialogs/VDlgDataRange.h"

#include "datamodel/VData.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "modeldialogs/ModelDialogControls.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

using namespace model_dialogs;
namespace et = element_type;

VDlgDataRange::VDlgDataRange(VTreeNode* subject, int32_t component, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), subject_(subject), component_(component) {}

bool VDlgDataRange::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle combo = item(kDataControl);
  VTreeNode* angles = subject_ ? subject_->FindNodeOfType(et::kAngles) : nullptr;
  if (angles) {
    for (int32_t i = 0; i < angles->GetDataCount(); ++i) {
      VData* data = angles->GetData(i);
      AddComboItem(combo, data->GetDisplayName(), reinterpret_cast<intptr_t>(data));
    }
  }
  if (!data_name.empty()) {
    const int32_t found = FindComboExact(combo, data_name);
    SelectCombo(combo, found);
    data_ = reinterpret_cast<VData*>(ComboItemData(combo, found));
  }
  FillComponents();
  return true;
}

void VDlgDataRange::FillComponents() {
  const plat::Handle combo = item(kComponentControl);
  ResetCombo(combo);
  if (!data_) return;
  const VUnit* metres = VUnitManager::Instance().FindUnit("m");
  // Descriptions are looked up under names counted from 1, such as "Knee(2)", while the item data
  // counts from 0, so that one is stored as 1. A component without a description is left out, so a
  // list position need not equal the component index.
  for (int32_t n = 1; n <= 3; ++n) {
    const std::string name = data_->GetDisplayName() + "(" + std::to_string(n) + ")";
    const std::string text = VPreferences::Instance().GetComponentDescription(name, metres);
    if (!text.empty()) AddComboItem(combo, text, n - 1);
  }
  for (int32_t i = 0; i < ComboCount(combo); ++i) {
    // Compares item data rather than position because components may have been left out above;
    // component_ -1 matches none of them.
    if (ComboItemData(combo, i) == component_) SelectCombo(combo, i);
  }
}

void VDlgDataRange::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.number(kFromControl, from);
  dx.range(from, -kLimit, kLimit);
  dx.number(kToControl, to);
  dx.range(to, -kLimit, kLimit);
}

bool VDlgDataRange::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) == kDataControl && code == plat::ctl::cbn::kSelChange) {
    const plat::Handle combo = item(kDataControl);
    data_ = reinterpret_cast<VData*>(ComboItemData(combo, ComboSelection(combo)));
    FillComponents();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgDataRange::on_ok() {
  // A refused number returns here, before the angle and component are read back, and the dialog
  // stays open.
  if (!update_data(true)) return;
  const plat::Handle data = item(kDataControl);
  const int32_t chosen = ComboSelection(data);
  data_ = chosen >= 0 ? reinterpret_cast<VData*>(ComboItemData(data, chosen)) : nullptr;
  data_name = chosen >= 0 ? ComboItemText(data, chosen) : std::string();
  const plat::Handle components = item(kComponentControl);
  const int32_t component = ComboSelection(components);
  component_ = component >= 0 ? static_cast<int32_t>(ComboItemData(components, component)) : -1;
  end_dialog(plat::dlg::kIdOk);
}
