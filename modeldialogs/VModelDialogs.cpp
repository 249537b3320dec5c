/*
 * Connects the models' editing requests to the dialogs that carry them out. InstallModelDialogs()
 * registers two openers, whose methods build a modeless editor over the main window and pass it to
 * VDlgNonModal::Open(). Appearance settings and re-parenting run modally instead and return once
 * the person has answered.
 */
#include "modeldialogs/VModelDialogs.h"

#include <memory>

#include "datamodel/VData.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VExpressionServices.h"
#include "modeldialogs/VDlgAddFunc.h"
#include "modeldialogs/VDlgAddSegment.h"
#include "modeldialogs/VDlgAddVirtMarker.h"
#include "modeldialogs/VDlgAppearenceSegment.h"
#include "modeldialogs/VDlgEditMuscle.h"
#include "modeldialogs/VDlgEditWrapObject.h"
#include "modeldialogs/VDlgPropertiesSegment.h"
#include "modeldialogs/VDlgReparentTreeNode.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

// The modeless editors (these and the muscle and wrap-object editors below) are owned by the
// main window: they stay over it while the person works in the data bar or the workspace beside
// them, as the program has no other way back to them.
class VExpressionEditors : public VExpressionEditorOpener {
 public:
  // extra: the data selected in the data bar (std::vector<VData*>*), or 0.
  IElementEditor* Open(const SExpressionEditorSetup& setup, VDataExpressionValue& value,
                       VTreeNode& subject, const std::string& name, const std::string& expression,
                       intptr_t extra) override {
    // Every kind needs its case in the switch, since the calls after it use the editor
    // unconditionally.
    std::unique_ptr<VDlgBase> editor;
    switch (setup.kind) {
      case SExpressionEditorSetup::Kind::kFunction:
        editor = std::make_unique<VDlgAddFunc>(value, subject, setup, prefs_dialogs::MainWindow());
        break;
      case SExpressionEditorSetup::Kind::kSegment:
        editor = std::make_unique<VDlgAddSegment>(value, subject, prefs_dialogs::MainWindow());
        break;
      case SExpressionEditorSetup::Kind::kVirtualMarker:
        editor = std::make_unique<VDlgAddVirtMarker>(value, subject, prefs_dialogs::MainWindow());
        // A title id of 0 leaves the dialog's own title in place.
        if (setup.title_id != 0) editor->SetTitle(plat::res::load_string(setup.title_id));
        break;
    }
    std::vector<std::string> selected;
    // The names are copied here, so the caller's vector needs to live only for this call. An extra
    // of 0 becomes a null pointer and leaves the selection empty.
    if (const auto* list = reinterpret_cast<const std::vector<VData*>*>(extra)) {
      for (const VData* data : *list) {
        if (data) selected.push_back(data->GetDisplayName());
      }
    }
    // The fields are filled before Open() takes ownership, as the local pointer is empty after the
    // move.
    editor->SetNameField(name);
    editor->Prefill(expression, selected);
    return VDlgNonModal::Open(std::move(editor));
  }
};

// The muscle and wrap-object methods return while their editor is still open; the two appearance
// methods return only when the dialog has closed.
class VModelEditors : public VModelEditorOpener {
 public:
  IElementEditor* OpenMuscleEditor(VDataMuscle& muscle, VTreeNode& subject) override {
    return VDlgNonModal::Open(
        std::make_unique<VDlgEditMuscle>(muscle, subject, prefs_dialogs::MainWindow()));
  }
  IElementEditor* OpenWrapObjectEditor(VDataWrapObject& wrap, VTreeNode& subject) override {
    return VDlgNonModal::Open(
        std::make_unique<VDlgEditWrapObject>(wrap, subject, prefs_dialogs::MainWindow()));
  }
  // The fields go by reference, so OK writes straight into the caller's settings and Cancel leaves
  // them alone.
  bool EditSegmentAppearance(SSegmentAppearance& settings) override {
    return EditSegmentDrawing(settings.shape, settings.mesh_file, settings.mesh_name,
                              settings.rotation);
  }
  bool EditDisplaySetAppearance(SDisplaySetAppearance& settings) override {
    return EditDisplaySetAppearanceBySheet(settings);
  }
};

}  // namespace

// The openers are static because the services are given their addresses and use them after this
// call; calling again installs the same two objects.
void InstallModelDialogs() {
  static VExpressionEditors expression_editors;
  static VModelEditors model_editors;
  VExpressionServices::InstallEditorOpener(&expression_editors);
  VSubjectModelServices::InstallEditorOpener(&model_editors);
}

VTreeNode* ChooseParentSegmentByDialog(const std::string& title,
                                       const std::vector<VTreeNode*>& candidates) {
  VDlgReparentTreeNode dialog(candidates, prefs_dialogs::MainWindow());
  dialog.caption = title;
  if (dialog.DoModal() != plat::dlg::kIdOk) return nullptr;
  return dialog.GetChosen();
}

// The incoming placement is never read: OK overwrites it, and without "Edit Mesh..." the caller
// receives the identity.
bool EditSegmentDrawing(int32_t& kind, std::string& mesh_file, std::string& mesh_segment,
                        C3Matrix& placement) {
  VDlgPropertiesSegment dialog(prefs_dialogs::MainWindow());
  dialog.kind = kind;
  dialog.mesh_file = mesh_file;
  dialog.mesh_segment = mesh_segment;
  if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  kind = dialog.kind;
  mesh_file = dialog.mesh_file;
  mesh_segment = dialog.mesh_segment;
  placement = dialog.placement;
  return true;
}
