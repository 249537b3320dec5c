#pragma once
// A vertex shape with indexed faces: every mesh, solid, generated tube and imported mesh of the
// workspace. Faces are made empty with the shape and filled by SetFaces (or CopyFaces) from a
// flat list in which each face's vertex indices end with -1; a vertex's normal has its index.
// A new shape is drawn Gouraud shaded.
//
// Face positions and vertex indices are checked: a face beyond those made, or an index the mesh
// does not have, is left out (an index with an error report) instead of reaching the platform.
//
// User-interface thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "scene3d/CS3dVertexShape.h"

class CS3dPolygonalShape : public CS3dVertexShape {
 public:
  CS3dPolygonalShape(int32_t vertex_count, int32_t face_count);
  CS3dPolygonalShape(const CS3dPolygonalShape& source);
  ~CS3dPolygonalShape() override;

  void InitTypeName() override;
  int32_t GetFaceCount() const override { return face_count_; }
  int32_t GetIndexCount() override { return index_count_; }
  const int32_t* GetFaceIndices(int32_t face, int32_t& count) override;

  void SetAttributes(int32_t face_count);
  void SetFaces(int32_t face_count, std::span<const int32_t> indices);
  void CopyFaces(const CS3dPolygonalShape& source);
  void SetFaceColour(int32_t face, uint32_t colour);
  void SetFacesColour(int32_t first, int32_t count, uint32_t colour);
  int32_t GetLargestFace() const { return largest_face_; }

 private:
  // Records the sizes of the faces as given, for GetIndexCount and GetFaceIndices.
  void NoteFaceSizes(int32_t largest, int32_t index_count);

  std::vector<plat::rm3d::Ref<plat::rm3d::Face>> faces_;
  int32_t face_count_ = 0;
  int32_t index_count_ = 0;
  int32_t largest_face_ = 0;
  std::vector<int32_t> index_buffer_;
};
