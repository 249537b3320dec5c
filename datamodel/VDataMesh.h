#pragma once
// A 3-D mesh of the report, one object of an OBJ file, placed by a rigid transform. The mesh
// itself and its placement are not part of the record: the mesh import reads the file again and
// re-applies the placement the report document keeps.
//
// Record (version 1): version byte, the data record (VData).
//
// User-interface thread only.

#include "datamodel/VDataMapped.h"
#include "foundation/C3Matrix.h"

class VDataMesh : public VDataMapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  VDataMesh() = default;

  const C3Matrix& GetPlacement() const { return placement_; }

  // Show the mesh (greyed without an open report).
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataMesh"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMesh() override = default;

 private:
  C3Matrix placement_;
};
