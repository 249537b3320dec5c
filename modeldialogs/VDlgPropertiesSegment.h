#pragma once
// "Segment Type" (dialog 280): how a segment is drawn in the workspace: a box, a diamond, a
// truncated cone, or a mesh from an OBJ file of the "Mesh Directory" folder (file names offered
// in lower case) with one of the file's mesh segments and a placement that "Edit Mesh..." edits.
// The mesh controls are enabled only with "Mesh".
//
// The caller sets the kind, the mesh file and segment names, runs the dialog and on OK reads
// them and the placement back. User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Matrix.h"
#include "platform/dlg/Dialog.h"

class VDlgPropertiesSegment : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 280;
  // In kind order: box, diamond, truncated cone, mesh.
  static constexpr int32_t kKindControls[] = {1031, 1030, 1028, 1029};
  static constexpr int32_t kMeshKind = 3;
  static constexpr int32_t kMeshFileControl = 1122;
  static constexpr int32_t kMeshSegmentControl = 1123;
  static constexpr int32_t kMeshSegmentLabel = 1435;
  static constexpr int32_t kEditMeshControl = 3;

  explicit VDlgPropertiesSegment(plat::Handle parent = plat::kNullHandle);

  // -1: none chosen.
  int32_t kind = -1;
  std::string mesh_file;
  std::string mesh_segment;
  // Starts as the identity; every confirmed "Edit Mesh..." changes it.
  C3Matrix placement;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  void ShowKind();
  void MeshFileChosen();
};
