#pragma once
// "Segments" (property page 154) of a display set's appearance sheet: how all its segments are
// drawn (box, diamond, truncated cone, or a mesh from an OBJ file of the "Mesh Directory"
// folder, offered in lower case). The mesh file combo is enabled only with "Mesh"; leaving the
// page with "Mesh" makes its choice the current segment mesh name.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/PropertySheet.h"

// The mesh file last chosen for segments, shared by the appearance sheets and the "Segment
// Type" dialog of the program.
std::string& CurrentSegmentMeshName();

class VDlgAppearenceSegment : public plat::dlg::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 154;
  // In kind order: box, diamond, truncated cone, mesh.
  static constexpr int32_t kKindControls[] = {1031, 1030, 1028, 1029};
  static constexpr int32_t kMeshKind = 3;
  static constexpr int32_t kMeshFileControl = 1122;

  VDlgAppearenceSegment();

  // -1: none chosen.
  int32_t kind = -1;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  bool on_kill_active() override;
};

struct SDisplaySetAppearance;

// The appearance sheet of a display set ("Sticks" and "Segments"), titled with the settings'
// title; on OK the settings hold the person's choice and the answer is true.
bool EditDisplaySetAppearanceBySheet(SDisplaySetAppearance& settings);
