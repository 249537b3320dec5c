/*
 * Turns one mesh file into meshes in two stages that share one log: the parser fills a vertex
 * store, and its groups are walked and built only if the log then holds no error. ReadFile drives
 * both stages, BuildMeshes settles the name of each group, and BuildMesh makes the shape and hands
 * it over. Building can log errors too, so S3dImportMeshFile asks the log again at the end and
 * empties the result on failure.
 */
#include "scene3d/VMeshReader.h"

#include <memory>
#include <new>
#include <vector>

#include "datamodel/VMesh.h"
#include "foundation/IProgressDisplay.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/MeshStrings.h"
#include "scene3d/CS3dMeshShape.h"
#include "scene3d/VMeshLog.h"
#include "scene3d/VMeshParserFastOBJ.h"
#include "scene3d/VSegmentedMesh.h"
#include "scene3d/VVertexData.h"

VMeshReader::VMeshReader(VMeshParserFastOBJ& parser, VMeshLog& log) : parser_(parser), log_(log) {}

VMeshReader::~VMeshReader() = default;

std::string VMeshReader::FileTitle(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  // Searched after the folders are cut off, so a dot in a folder name does no harm:
  // "a.b/leg.old.obj" gives "leg.old", and "a.b/leg" stays "leg".
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void VMeshReader::ReadFile(VSegmentedMesh& meshes, const std::string& path,
                           IProgressDisplay* progress) {
  if (progress)
    progress->BeginProgress(plat::res::load_string(resources::ids::kMeshReadingProgress));
  VVertexData data;
  parser_.Parse(path, log_, data, progress);
  if (log_.NoErrors()) BuildMeshes(meshes, data, progress, FileTitle(path));
  if (progress) progress->EndProgress();
}

void VMeshReader::BuildMeshes(VSegmentedMesh& meshes, VVertexData& data, IProgressDisplay* progress,
                              const std::string& file_title) {
  data.BeginIteration();
  std::string name;
  bool first = true;
  while (const VObjectData* group = data.GetNextGroup(name)) {
    if (first && name.empty() && data.GetGroupCount() == 1) name = file_title;
    first = false;
    if (progress) progress->SetProgressText(name);
    BuildMesh(meshes, *group, name);
  }
}

void VMeshReader::BuildMesh(VSegmentedMesh& meshes, const VObjectData& group,
                            const std::string& name) {
  const std::vector<VFaceData>& faces = group.GetFaces();
  if (faces.empty()) return;
  try {
    std::vector<int32_t> indices;
    for (const VFaceData& face : faces) {
      if (face.indices.size() < 3)
        log_.AddError("Object: '" + name + "' - All faces must have more than 3 vertices.\n");
      // Each face goes in back to front and is closed by -1: faces (0, 1, 2) and (2, 3, 0) become
      // 2, 1, 0, -1, 0, 3, 2, -1.
      indices.insert(indices.end(), face.indices.rbegin(), face.indices.rend());
      indices.push_back(-1);
    }
    // Tested after the loop, so one short face does not hide the others from the log.
    if (!log_.NoErrors()) return;
    const std::vector<C3Vector>& vertices = group.GetVertices();
    auto shape = std::make_unique<CS3dMeshShape>(static_cast<int32_t>(vertices.size()),
                                                 static_cast<int32_t>(faces.size()));
    // Taken before the move below leaves `shape` null; the faces and normals are still set through
    // it.
    CS3dMeshShape* polygons = shape.get();
    auto mesh = std::make_unique<VMesh>(name, std::move(shape));
    for (size_t i = 0; i < vertices.size(); ++i)
      mesh->SetVertex(static_cast<int32_t>(i), vertices[i]);
    polygons->SetFaces(static_cast<int32_t>(faces.size()), indices);
    polygons->GenerateNormals();
    meshes.Add(std::move(mesh));
  } catch (const std::bad_alloc&) {
    log_.AddError("Out of memory error in function VMeshReader::BuildMesh()\n");
  }
}

bool S3dImportMeshFile(const std::string& path, IProgressDisplay* progress,
                       VSegmentedMesh& meshes) {
  VMeshParserFastOBJ parser;
  parser.SetAxisOption(1);
  VMeshLog log(plat::res::load_string(resources::ids::kMeshLogPrefix));
  VMeshReader reader(parser, log);
  reader.ReadFile(meshes, path, progress);
  if (log.NoErrors()) return true;
  // Each mesh taken dies at once as an unused temporary; meshes the caller had put in earlier go
  // too.
  while (meshes.TakeFirstMesh()) {
  }
  log.ShowDialog();
  return false;
}
