/*
 * Lets the person choose one of several kinds for a segment and, for the mesh kind, an .obj file
 * from the preferred mesh folder and a mesh inside it. The public members carry the choice in and
 * out: on_init_dialog shows them, and on_ok copies the two mesh combos back. Choosing a file
 * refills the list of meshes. Kind, mesh file and placement already change while the dialog is
 * open, so they can differ from their first values even without OK.
 */
#include "modeldialogs/VDlgPropertiesSegment.h"

#include "datamodel/VDataMesh.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VTreeNode.h"
#include "modeldialogs/ModelDialogControls.h"
#include "modeldialogs/VDlgAppearenceSegment.h"
#include "modeldialogs/VDlgEditMeshSegment.h"
#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/files/FolderListing.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"

using namespace model_dialogs;
namespace ctl = plat::ctl;

VDlgPropertiesSegment::VDlgPropertiesSegment(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgPropertiesSegment::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle files = item(kMeshFileControl);
  const std::string folder = VPreferences::Instance().mesh_directory;
  int32_t chosen = -1;
  if (!folder.empty()) {
    for (const std::string& name : plat::files::list_names(folder + "/*.obj")) {
      const std::string lowered = plat::ascii_lowered(name);
      AddComboItem(files, lowered);
      // The first listed file that matches either name wins. Only the listed name is lowered here,
      // so mesh_file must be in lower case to match.
      if (chosen < 0 && (lowered == mesh_file || lowered == CurrentSegmentMeshName())) {
        chosen = FindComboExact(files, lowered);
      }
    }
  }
  // With no match the first file is selected, and ShowKind then takes it into mesh_file if the
  // kind is mesh.
  SelectCombo(files, chosen >= 0 ? chosen : 0);
  for (size_t i = 0; i < std::size(kKindControls); ++i) {
    plat::ui::send_message(item(kKindControls[i]), ctl::bm::kSetCheck,
                           static_cast<int32_t>(i) == kind ? 1 : 0, 0);
  }
  ShowKind();
  return true;
}

// The mesh list is filled only for the mesh kind, so for other kinds no mesh file is looked up
// until the person turns to it.
void VDlgPropertiesSegment::ShowKind() {
  const bool mesh = kind == kMeshKind;
  for (int32_t id : {kMeshFileControl, kMeshSegmentLabel, kMeshSegmentControl, kEditMeshControl}) {
    Enable(item(id), mesh);
  }
  if (mesh) MeshFileChosen();
}

// Takes the selected file into mesh_file, or keeps the old name if none is selected. The mesh list
// is emptied before the lookup, so a file that yields no node leaves no meshes of the previous one
// behind.
void VDlgPropertiesSegment::MeshFileChosen() {
  const plat::Handle files = item(kMeshFileControl);
  const int32_t index = ComboSelection(files);
  if (index >= 0) mesh_file = ComboItemText(files, index);
  const plat::Handle segments = item(kMeshSegmentControl);
  ResetCombo(segments);
  VTreeNode* meshes =
      !mesh_file.empty() ? VDocumentDataServices::Get().GetMeshNode(mesh_file) : nullptr;
  if (!meshes) return;
  int32_t chosen = -1;
  for (int32_t i = 0; i < meshes->GetDataCount(); ++i) {
    auto* mesh = dynamic_cast<VDataMesh*>(meshes->GetData(i));
    if (!mesh) continue;
    AddComboItem(segments, mesh->GetDisplayName());
    // mesh_segment is only read here and first written in on_ok. Turning to another file and back
    // therefore finds the original mesh again.
    if (chosen < 0 && plat::ascii_equal_ignoring_case(mesh->GetDisplayName(), mesh_segment)) {
      chosen = FindComboExact(segments, mesh->GetDisplayName());
    }
  }
  SelectCombo(segments, chosen >= 0 ? chosen : 0);
}

bool VDlgPropertiesSegment::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  // The index of the clicked button in kKindControls is the kind's value, as in on_init_dialog, so
  // reordering that array changes what the values mean.
  for (size_t i = 0; i < std::size(kKindControls); ++i) {
    if (control_id == kKindControls[i] && code == ctl::bn::kClicked) {
      kind = static_cast<int32_t>(i);
      ShowKind();
      return true;
    }
  }
  if (control_id == kMeshFileControl && code == ctl::cbn::kSelChange) {
    MeshFileChosen();
    return true;
  }
  if (control_id == kEditMeshControl && code == ctl::bn::kClicked) {
    VDlgEditMeshSegment edit(handle());
    // The nested editor's result goes into placement at once, and only if it ended with OK.
    if (edit.do_modal() == plat::dlg::kIdOk) edit.ApplyTo(placement);
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

// For the mesh kind, a combo without a selection gives an empty name. For other kinds both mesh
// names stay as they are.
void VDlgPropertiesSegment::on_ok() {
  if (kind == kMeshKind) {
    const plat::Handle files = item(kMeshFileControl);
    const plat::Handle segments = item(kMeshSegmentControl);
    const int32_t file = ComboSelection(files);
    const int32_t segment = ComboSelection(segments);
    mesh_file = file >= 0 ? ComboItemText(files, file) : std::string();
    mesh_segment = segment >= 0 ? ComboItemText(segments, segment) : std::string();
  }
  end_dialog(plat::dlg::kIdOk);
}
