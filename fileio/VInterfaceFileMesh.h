#pragma once
// The importer of Wavefront OBJ mesh files ("MESH", ".obj"): one mesh data object per object of
// the file, each placed where the active report keeps its placement ("file name,mesh name").
// The importer stays with its folder and reads the file again whenever a report holding its
// block is read (block: version byte 1, the path). Outside a report's reading, a mesh file is
// imported only while a report is open; otherwise the person is told and nothing is made.
// A report stores the file like its movies and pictures: copied into the report folder and
// named relative to it, so that the report opens wherever it is moved.
//
// The OBJ reading itself belongs to the 3-D scene subsystem above this one, which installs its
// reader at start-up (S3dSingleton); without one no mesh file is read.
//
// User-interface thread only.

#include <memory>
#include <string>
#include <vector>

#include "fileio/VInterfaceFile.h"

class VMesh;

class VInterfaceFileMesh : public VInterfaceFile {
 public:
  // Reads the file's objects into meshes; false, with the reason shown to the person, when the
  // file does not parse.
  using MeshReader = bool (*)(const std::string& path, std::vector<std::unique_ptr<VMesh>>& meshes);

  static constexpr size_t kLongestFirstLine = 1000;

  VInterfaceFileMesh();
  ~VInterfaceFileMesh() override;

  std::string GetExtension() const override { return ".obj"; }
  // A file that opens, whose path ends with ".obj" (ignoring case) and whose first line is
  // shorter than 1000 characters.
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "MESH"; }
  bool StaysWithFolder() const override { return true; }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;

  void CopyFrom(const VInterfaceFileMesh& other);

  // The reader in force (null: none).
  static void InstallMeshReader(MeshReader reader);
  static MeshReader GetMeshReader();

 protected:
  VInterfaceFileMesh(const VInterfaceFileMesh& other);
};
