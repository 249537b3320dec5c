#pragma once
// A mesh of the retained scene: vertices and normals in the scene's space, and faces that list
// (vertex, normal) index pairs in order. A face is seen from the side where its vertices run
// clockwise; its geometric normal is (B - A) x (C - A) of its first three vertices. Faces are
// drawn from both sides, lit on the side that faces the viewer; where the faces close up into
// the surface of a solid seen from outside, those turned away from the viewer are hidden by the
// others and are not drawn at all (Enclosure.h).
//
// Colours: SetColor colours every face; a face may then be given its own colour. A render
// quality (draw mode) says how the mesh is filled, shaded and lit.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rm3d/Material.h"
#include "platform/rm3d/Math3d.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {

// Render quality: shade mode, lighting and fill mode, or-ed together.
namespace quality {
inline constexpr uint32_t kShadeFlat = 0;
inline constexpr uint32_t kShadeGouraud = 1;
inline constexpr uint32_t kShadePhong = 2;
inline constexpr uint32_t kShadeMask = 7;
inline constexpr uint32_t kLightOff = 0;
inline constexpr uint32_t kLightOn = 8;
inline constexpr uint32_t kLightMask = 24;
inline constexpr uint32_t kFillPoints = 0;
inline constexpr uint32_t kFillWireframe = 64;
inline constexpr uint32_t kFillSolid = 128;
inline constexpr uint32_t kFillMask = 224;
}  // namespace quality

enum class ColorSource : uint8_t { kFromFace, kFromVertex };

class Face : public Object {
 public:
  struct Corner {
    int32_t vertex;
    int32_t normal;
  };

  explicit Face(class MeshBuilder* owner) : owner_(owner) {}
  // Appends a corner; fails for an index the mesh does not have.
  bool add_vertex_and_normal_indexed(int32_t vertex, int32_t normal);
  int32_t vertex_count() const { return static_cast<int32_t>(corners_.size()); }
  // The vertex index of a corner, -1 outside the face.
  int32_t vertex_index(int32_t corner) const;
  const std::vector<Corner>& corners() const { return corners_; }
  void set_color(Argb color) { color_ = color; }
  Argb color() const { return color_; }

 private:
  friend class MeshBuilder;
  MeshBuilder* owner_;  // cleared when the mesh goes; the face then takes no corners
  std::vector<Corner> corners_;
  Argb color_ = 0xFFFFFFFFu;
};

class MeshBuilder : public Object {
 public:
  MeshBuilder() = default;

  // Reserves room; fails only through the test seam.
  bool reserve_space(int32_t vertices, int32_t normals, int32_t faces);
  int32_t add_vertex(const Vec3& p);
  int32_t add_normal(const Vec3& n);
  bool set_vertex(int32_t index, const Vec3& p);
  bool set_normal(int32_t index, const Vec3& n);
  // Up to `max_vertices` vertices and `max_normals` normals, in order.
  bool get_vertices(int32_t max_vertices, std::vector<Vec3>& vertices, int32_t max_normals,
                    std::vector<Vec3>& normals) const;
  int32_t vertex_count() const { return static_cast<int32_t>(vertices_.size()); }
  int32_t normal_count() const { return static_cast<int32_t>(normals_.size()); }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }

  // A new empty face at the end; null when it cannot be made.
  Ref<Face> create_face();
  int32_t face_count() const { return static_cast<int32_t>(faces_.size()); }
  Face* face(int32_t index) const;
  // Every face, each with one more reference; false through the test seam.
  bool get_faces(std::vector<Ref<Face>>& faces) const;

  void scale(float sx, float sy, float sz);
  void translate(float dx, float dy, float dz);
  void set_color(Argb color);
  void set_color_source(ColorSource source) { color_source_ = source; }
  ColorSource color_source() const { return color_source_; }
  void set_material(Ref<Material> material) { material_ = std::move(material); }
  Material* material() const { return material_.get(); }
  void set_quality(uint32_t q) { quality_ = q; }
  uint32_t quality() const { return quality_; }
  // One normal per vertex: the mean of the geometric normals of the faces that use it; every
  // corner then uses its vertex's normal.
  void generate_normals();
  // Writes the mesh as a text mesh file (vertices, faces, normals, face colours); false when the
  // file cannot be written, in which case nothing is left under the name.
  bool save(const std::string& path) const;

  // Per face, the side of it on which the outside of the solid it bounds lies (Enclosure.h):
  // worked out on first use after the vertices or faces changed.
  const std::vector<int8_t>& face_outsides() const;

 protected:
  ~MeshBuilder() override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Ref<Face>> faces_;
  Ref<Material> material_;
  ColorSource color_source_ = ColorSource::kFromFace;
  Argb default_color_ = 0xFFFFFFFFu;
  uint32_t quality_ = quality::kFillSolid | quality::kLightOn | quality::kShadeGouraud;
  // Counts the changes to vertices and faces; the face outsides are of the count they carry.
  friend class Face;
  void changed() { ++revision_; }
  uint64_t revision_ = 0;
  mutable uint64_t outsides_revision_ = ~uint64_t{0};
  mutable std::vector<int8_t> outsides_;
};

}  // namespace plat::rm3d
