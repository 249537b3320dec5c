#pragma once
// A primitive that owns a platform mesh with vertices and normals (one normal per vertex) and
// applies the node setters to it: draw mode, scale, colour, visibility and material. Vertices
// and normals are given in the system's coordinates and exchanged into the platform's.
//
// Scale keeps a unit size per axis (1 at creation) by which every scale factor is multiplied,
// and the current scale, the product of all factors applied so far; SetSize makes the current
// scale equal a new unit size. A size or factor of 0 flattens the mesh along that axis; the
// vertices as they were before are kept, so that a later SetSize gives the axis its size again
// (a solid built flat can be resized). Factors that are not finite are refused.
//
// A shape whose platform mesh could not be made answers its setters without doing anything.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/CS3dPrimitive.h"

namespace plat::rm3d {
class Face;
class MeshBuilder;
}  // namespace plat::rm3d

class CS3dVertexShape : public CS3dPrimitive {
 public:
  CS3dVertexShape(int32_t vertex_count, int32_t normal_count, int32_t face_count);
  // The source's vertices and normals in a mesh of its own (faces are the polygonal shape's).
  CS3dVertexShape(const CS3dVertexShape& source);
  ~CS3dVertexShape() override;

  void InitTypeName() override;
  void SetDrawMode(int32_t mode, int32_t depth) override;
  void Scale(double sx, double sy, double sz, int32_t depth) override;
  void SetColour(uint32_t colour, int32_t depth) override;
  void SetVisible(bool visible, int32_t depth) override;
  void SetMaterial(CS3dMaterial* material, int32_t depth) override;
  virtual int32_t GetFaceCount() const;
  // Length of the face list in its -1-terminated form.
  virtual int32_t GetIndexCount();
  // A face's vertex indices followed by -1, valid until the next call; null for a face the
  // shape does not have.
  virtual const int32_t* GetFaceIndices(int32_t face, int32_t& count);
  // Moves the vertices themselves, not the frame.
  virtual void TranslateVertices(double dx, double dy, double dz);
  virtual bool SaveToFile(const std::string& file_name);

  void SetAttributes(int32_t vertex_count, int32_t normal_count, int32_t face_count);
  void SetVertex(int32_t index, const C3Vector& point);
  int32_t SetNormal(int32_t index, const C3Vector& vector);
  void SetVertices(int32_t first, int32_t count, const C3Vector* points);
  void SetNormals(int32_t first, int32_t count, const C3Vector* vectors);
  void CopyVertices(const CS3dVertexShape& source);
  bool GetVerticesAndNormals(int32_t vertex_count, C3Vector* points, int32_t normal_count,
                             C3Vector* vectors) const;
  int32_t GetVertexCount() const;
  int32_t GetNormalCount() const { return GetVertexCount(); }
  void GenerateNormals();
  void SetSize(double sx, double sy, double sz);

  bool IsShown() const { return shown_; }
  int32_t GetDrawMode() const { return draw_mode_; }
  const C3Vector& GetUnitSize() const { return unit_size_; }
  const C3Vector& GetCurrentScale() const { return current_scale_; }
  plat::rm3d::MeshBuilder* GetMeshBuilder() const { return mesh_.get(); }

 private:
  bool shown_ = false;
  int32_t vertex_count_ = 0;
  int32_t normal_count_ = 0;
  int32_t draw_mode_ = 4;
  plat::rm3d::Ref<plat::rm3d::MeshBuilder> mesh_;
  C3Vector unit_size_{1.0, 1.0, 1.0};
  C3Vector current_scale_{1.0, 1.0, 1.0};
  // The vertices and the current scale from before the mesh was flattened along an axis; empty
  // while no axis is flat, and dropped when the vertices are set anew.
  std::vector<C3Vector> unflattened_;
  C3Vector unflattened_scale_{1.0, 1.0, 1.0};
  void KeepUnflattened();
  void RestoreUnflattened();

  bool faces_fetched_ = false;
  std::vector<plat::rm3d::Ref<plat::rm3d::Face>> face_array_;
  std::vector<int32_t> index_buffer_;
};
