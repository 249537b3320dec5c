#pragma once
// A 3-D mesh of the report, one object of an OBJ file, placed by a rigid transform. The mesh
// itself and its placement are not part of the record: the mesh import reads the file again and
// re-applies the placement the report document keeps under "folder name,mesh name" (the
// folder is named after the mesh file). The placement held here is a working copy.
//
// Record (version 1): version byte, the data record (VData).
//
// User-interface thread only.

#include <memory>

#include "datamodel/VDataMapped.h"
#include "foundation/C3Matrix.h"

class VMesh;

class VDataMesh : public VDataMapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // No mesh.
  VDataMesh();
  // Takes the mesh and is named after it; the placement starts as the identity.
  explicit VDataMesh(std::unique_ptr<VMesh> mesh);

  VMesh* GetMesh() const { return mesh_.get(); }
  const C3Matrix& GetPlacement() const { return placement_; }

  // Moves the mesh by a further rigid transform (the workspace's 3-D visual calls this) and,
  // with a report open, records the combined placement in the report.
  void UpdatePlacement(const C3Matrix& transform);

  // Show the mesh (greyed without an open report).
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // The workspace (kind 1) gets a mesh visual added to the parent; other kinds nothing.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataMesh"; }
  // A mesh data object around a copy of this mesh (or around none).
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMesh() override;

 private:
  std::unique_ptr<VMesh> mesh_;
  C3Matrix placement_;
};
