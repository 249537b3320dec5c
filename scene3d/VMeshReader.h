#pragma once
// Reads one OBJ file into meshes: the parser reads the groups, and when the log holds no error
// each group with faces becomes a mesh named after the group (a file with one unnamed group:
// after the file's title) in the segmented mesh. Face indices are handed over in reverse order,
// which turns the file's counter-clockwise faces into the platform's clockwise front faces; the
// normals are generated. A face of fewer than 3 vertices is an error that stops the building of
// its group's mesh and of every later one.
//
// User-interface thread only.

#include <string>

class IProgressDisplay;
class VMeshLog;
class VMeshParserFastOBJ;
class VObjectData;
class VSegmentedMesh;
class VVertexData;

class VMeshReader {
 public:
  // Neither is owned.
  VMeshReader(VMeshParserFastOBJ& parser, VMeshLog& log);
  virtual ~VMeshReader();

  void ReadFile(VSegmentedMesh& meshes, const std::string& path, IProgressDisplay* progress);
  void BuildMeshes(VSegmentedMesh& meshes, VVertexData& data, IProgressDisplay* progress,
                   const std::string& file_title);
  virtual void BuildMesh(VSegmentedMesh& meshes, const VObjectData& group, const std::string& name);

  // The part of the path after its last separator and before its last full stop.
  static std::string FileTitle(const std::string& path);

 private:
  VMeshParserFastOBJ& parser_;
  VMeshLog& log_;
};

// The mesh import's whole road short of the data nodes: reads the file with the axis option 1,
// logging under the prefix "Reading Mesh File ", and gives back the meshes when the log holds no
// error; otherwise shows the log in the "Error Report" dialog and gives back none.
bool S3dImportMeshFile(const std::string& path, IProgressDisplay* progress, VSegmentedMesh& meshes);
