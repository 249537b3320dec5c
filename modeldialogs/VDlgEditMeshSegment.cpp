/*
 * Collects a translation, scale, quarter turns and a flip from the controls and applies them to a
 * placement matrix in a fixed order.
 */
#include "modeldialogs/VDlgEditMeshSegment.h"

#include "modeldialogs/ModelDialogControls.h"
#include "platform/dlg/DataExchange.h"

using namespace model_dialogs;

VDlgEditMeshSegment::VDlgEditMeshSegment(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

void VDlgEditMeshSegment::ApplyTo(C3Matrix& placement) const {
  // Millimetres become metres: 250 typed gives 0.25.
  placement.Translation() =
      C3Vector(translation[0] * 0.001, translation[1] * 0.001, translation[2] * 0.001);
  // Scaling precedes the turns, so each factor meets its row as it stood on entry.
  placement.ScaleRows(C3Vector(scale[0], scale[1], scale[2]));
  placement.RotateX(rotation[0] * kQuarterTurn);
  placement.RotateY(rotation[1] * kQuarterTurn);
  placement.RotateZ(rotation[2] * kQuarterTurn);
  // Negating a single row mirrors the placement; -1 skips this.
  if (flip >= 0 && flip <= 2) {
    C3Vector& row = placement[flip];
    row = C3Vector(-row.x, -row.y, -row.z);
  }
}

bool VDlgEditMeshSegment::on_init_dialog() {
  for (int32_t id : kRotateControls) {
    const plat::Handle combo = item(id);
    ResetCombo(combo);
    // The list position is the number of quarter turns, so "270" is entry 3.
    for (const char* angle : {"0", "90", "180", "270"}) AddComboItem(combo, angle);
  }
  const plat::Handle flips = item(kFlipControl);
  ResetCombo(flips);
  for (const char* axis : {"X", "Y", "Z"}) AddComboItem(flips, axis);
  return plat::dlg::Dialog::on_init_dialog();
}

void VDlgEditMeshSegment::do_data_exchange(plat::dlg::DataExchange& dx) {
  for (size_t i = 0; i < 3; ++i) {
    dx.number(kTranslateControls[i], translation[i]);
    dx.number(kScaleControls[i], scale[i]);
    dx.list_index(kRotateControls[i], rotation[i]);
    // A negative index, meaning no selection, would otherwise turn the mesh backwards.
    if (rotation[i] < 0) rotation[i] = 0;
  }
  dx.list_index(kFlipControl, flip);
}
