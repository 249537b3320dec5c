/*
 * Turns a mesh file into data objects under a folder, using a parsing function held in one
 * file-wide pointer that all importers share. CanRead judges a file by its ending and first line
 * alone; Import parses it, applies any stored placement to each mesh and gives the results to the
 * folder. A reader must be installed before Import runs, or Import returns 0. Saving and loading
 * go through the base class's re-importing block.
 */
#include "fileio/VInterfaceFileMesh.h"

#include <fstream>

#include "datamodel/VDataMesh.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VMesh.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFileDocuments.h"
#include "foundation/C3Matrix.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/FileioStrings.h"

namespace {
VInterfaceFileMesh::MeshReader g_reader = nullptr;
}  // namespace

void VInterfaceFileMesh::InstallMeshReader(MeshReader reader) { g_reader = reader; }

VInterfaceFileMesh::MeshReader VInterfaceFileMesh::GetMeshReader() { return g_reader; }

VInterfaceFileMesh::VInterfaceFileMesh() { SetFilterText(resources::ids::kFilterMesh); }

VInterfaceFileMesh::VInterfaceFileMesh(const VInterfaceFileMesh& other) : VInterfaceFile(other) {
  CopyFrom(other);
}

VInterfaceFileMesh::~VInterfaceFileMesh() = default;

void VInterfaceFileMesh::CopyFrom(const VInterfaceFileMesh& other) { SetPath(other.GetPath()); }

std::unique_ptr<VInterface> VInterfaceFileMesh::Clone() const {
  // The copy constructor takes the path through CopyFrom, which leaves out the node's file path,
  // so that is set separately below.
  auto clone = std::unique_ptr<VInterfaceFileMesh>(new VInterfaceFileMesh(*this));
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

bool VInterfaceFileMesh::CanRead(const std::string& path, bool) {
  const std::string extension = ".obj";
  // The length test must come first: for a path under four characters the unsigned subtraction
  // would wrap and substr would throw. For "a.obj" it yields substr(1), ".obj".
  if (path.size() < extension.size() ||
      !plat::files::equal_ignoring_case(path.substr(path.size() - extension.size()), extension))
    return false;
  if (!FileOpens(path)) return false;
  std::ifstream input(plat::files::native_path(path), std::ios::binary);
  std::string first;
  // An empty file has no first line, so getline fails and the file is refused.
  if (!input.is_open() || !std::getline(input, first)) return false;
  // Binary mode keeps the carriage return, which must not count towards the limit: 999 characters
  // plus "\r" pass, 1000 do not.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  return first.size() < kLongestFirstLine;
}

int32_t VInterfaceFileMesh::Import(VTreeNode& folder) {
  // Meshes are placed by the report they go into: without one nothing is imported. A report
  // being read re-imports its meshes before it becomes the active one.
  if (!VObjectStreamerIOStream::IsReading() && !VDataModelServices::Get().GetActiveDataSource()) {
    plat::prompt::message_box(resources::ids::kImportNoActiveReport, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return 0;
  }
  if (!CheckImportFileExists(*this) || !g_reader) return 0;
  std::vector<std::unique_ptr<VMesh>> meshes;
  // Meshes gather in a local vector first, so a failed parse adds nothing to the folder.
  if (!g_reader(GetPath(), meshes)) return 0;
  const std::string file_name = GetFileName();
  VDocumentDataServices& services = VDocumentDataServices::Get();
  for (std::unique_ptr<VMesh>& mesh : meshes) {
    C3Matrix placement;
    placement.SetIdentity();
    // A mesh without a stored placement keeps the coordinates the reader gave it.
    if (services.GetMeshTransform(file_name, mesh->GetName(), placement))
      mesh->TransformVertices(placement);
    VRef<VDataMesh> data = MakeRef<VDataMesh>(std::move(mesh));
    folder.AddData(data.get());
  }
  // A file that parses but holds no meshes also counts as imported.
  return 1;
}

void VInterfaceFileMesh::ReadFrom(VObjectStreamer& stream, VTreeNode& folder) {
  ReadReimportingBlock(stream, folder);
}

bool VInterfaceFileMesh::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  WriteReimportingBlock(stream);
  return true;
}
