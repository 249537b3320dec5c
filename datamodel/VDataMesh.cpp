/*
 * Ties a mesh to its data object for naming, copying, showing, moving and storing. A move enters
 * through UpdatePlacement, which shifts the vertices first and then, with a report open, updates
 * the report's placement through the shared document services. The same services build the
 * workspace visual. Write and Read must keep the same field order, version byte first.
 */
#include "datamodel/VDataMesh.h"

#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VMesh.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "resources/strings/DatamodelStrings.h"

VDataMesh::VDataMesh() = default;

VDataMesh::VDataMesh(std::unique_ptr<VMesh> mesh) : mesh_(std::move(mesh)) {
  // The parameter is empty after the move, so the name is read through mesh_; without a mesh no
  // name is set.
  if (mesh_) SetName(mesh_->GetName());
}

VDataMesh::~VDataMesh() = default;

VRef<VDataBarElement> VDataMesh::CreateInstance() const {
  return MakeRef<VDataMesh>(mesh_ ? std::make_unique<VMesh>(*mesh_) : nullptr);
}

void VDataMesh::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (SetOrAppendCommand(menu, kCommandShowObject, resources::ids::kDataShowObjects,
                         resources::ids::kDataShowObject))
    menu.set_default(kCommandShowObject);
  if (!HasOpenReport()) menu.enable(kCommandShowObject, kByCommand | kGrayed);
  VDataMapped::BuildContextMenu(menu);
}

VVisual* VDataMesh::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace) return nullptr;
  return VDocumentDataServices::Get().CreateMeshVisual(*this, parent);
}

void VDataMesh::UpdatePlacement(const C3Matrix& transform) {
  if (mesh_) mesh_->TransformVertices(transform);
  // Without an open report only the vertices have moved; placement_ keeps its value.
  if (!HasOpenReport()) return;
  // The report's table outlives this working copy: start from what it holds.
  VTreeNode* folder = GetParent();
  // A mesh without a parent uses an empty folder name, for both the lookup and the store.
  const std::string mesh_file = folder ? folder->GetDisplayName() : std::string();
  VDocumentDataServices& services = VDocumentDataServices::Get();
  services.GetMeshTransform(mesh_file, GetDisplayName(), placement_);
  placement_.Multiply(transform);
  services.SetMeshTransform(mesh_file, GetDisplayName(), placement_);
}

void VDataMesh::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataMesh::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  VData::Read(stream);
}
