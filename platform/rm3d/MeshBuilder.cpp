/*
 * Stores and edits a mesh whose faces refer to shared vertices and normals by index, and writes it
 * out as text. Indexes are checked when a corner is added, and vertices are never removed, so
 * later code uses them unchecked. Changes to vertices or faces raise a revision count, which tells
 * face_outsides when its cached result is stale. Faces point back at their mesh without holding
 * it, so a face kept by a caller does not keep the mesh alive.
 */
#include "platform/rm3d/MeshBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/rm3d/Enclosure.h"
#include "platform/rm3d/FailureSeam.h"

namespace plat::rm3d {

bool Face::add_vertex_and_normal_indexed(int32_t vertex, int32_t normal) {
  if (seam::should_fail(Call::kAddVertexAndNormal) || !owner_) return false;
  if (vertex < 0 || vertex >= owner_->vertex_count()) return false;
  if (normal < 0 || normal >= owner_->normal_count()) return false;
  corners_.push_back({vertex, normal});
  owner_->changed();
  return true;
}

int32_t Face::vertex_index(int32_t corner) const {
  if (corner < 0 || corner >= vertex_count()) return -1;
  return corners_[static_cast<size_t>(corner)].vertex;
}

MeshBuilder::~MeshBuilder() {
  // Callers may still hold faces; with no owner they refuse new corners instead of reaching into a
  // deleted mesh.
  for (auto& face : faces_) face->owner_ = nullptr;
}

bool MeshBuilder::reserve_space(int32_t vertices, int32_t normals, int32_t faces) {
  if (seam::should_fail(Call::kReserveSpace)) return false;
  if (vertices < 0 || normals < 0 || faces < 0) return false;
  vertices_.reserve(static_cast<size_t>(vertices));
  normals_.reserve(static_cast<size_t>(normals));
  faces_.reserve(static_cast<size_t>(faces));
  return true;
}

int32_t MeshBuilder::add_vertex(const Vec3& p) {
  vertices_.push_back(p);
  changed();
  return vertex_count() - 1;
}

int32_t MeshBuilder::add_normal(const Vec3& n) {
  normals_.push_back(n);
  return normal_count() - 1;
}

bool MeshBuilder::set_vertex(int32_t index, const Vec3& p) {
  if (seam::should_fail(Call::kSetVertex) || index < 0 || index >= vertex_count()) return false;
  vertices_[static_cast<size_t>(index)] = p;
  changed();
  return true;
}

bool MeshBuilder::set_normal(int32_t index, const Vec3& n) {
  if (seam::should_fail(Call::kSetNormal) || index < 0 || index >= normal_count()) return false;
  normals_[static_cast<size_t>(index)] = n;
  return true;
}

bool MeshBuilder::get_vertices(int32_t max_vertices, std::vector<Vec3>& vertices,
                               int32_t max_normals, std::vector<Vec3>& normals) const {
  if (seam::should_fail(Call::kGetVertices)) return false;
  // Clamping makes a negative limit give none and a large one give all: with 3 vertices, a limit
  // of 5 copies 3.
  const auto nv = static_cast<size_t>(std::clamp(max_vertices, 0, vertex_count()));
  const auto nn = static_cast<size_t>(std::clamp(max_normals, 0, normal_count()));
  vertices.assign(vertices_.begin(), vertices_.begin() + static_cast<std::ptrdiff_t>(nv));
  normals.assign(normals_.begin(), normals_.begin() + static_cast<std::ptrdiff_t>(nn));
  return true;
}

Ref<Face> MeshBuilder::create_face() {
  if (seam::should_fail(Call::kCreateFace)) return nullptr;
  Ref<Face> face = make_ref<Face>(this);
  face->set_color(default_color_);
  faces_.push_back(face);
  changed();
  return face;
}

Face* MeshBuilder::face(int32_t index) const {
  if (index < 0 || index >= face_count()) return nullptr;
  return faces_[static_cast<size_t>(index)].get();
}

bool MeshBuilder::get_faces(std::vector<Ref<Face>>& faces) const {
  if (seam::should_fail(Call::kGetFaces)) return false;
  faces = faces_;
  return true;
}

void MeshBuilder::scale(float sx, float sy, float sz) {
  for (Vec3& v : vertices_) v = {v.x * sx, v.y * sy, v.z * sz};
  changed();
}

void MeshBuilder::translate(float dx, float dy, float dz) {
  for (Vec3& v : vertices_) v = v + Vec3{dx, dy, dz};
  changed();
}

void MeshBuilder::set_color(Argb color) {
  for (auto& face : faces_) face->set_color(color);
  // Faces made later take the mesh's colour too.
  default_color_ = color;
}

// Each face adds its unit normal to the vertex of every corner, so a large face weighs no more
// than a small one. A vertex between faces with normals (0, 1, 0) and (1, 0, 0) sums to (1, 1, 0)
// and ends near (0.707, 0.707, 0).
void MeshBuilder::generate_normals() {
  std::vector<Vec3> sums(vertices_.size());
  for (const auto& face : faces_) {
    const auto& c = face->corners();
    if (c.size() < 3) continue;
    const Vec3& a = vertices_[static_cast<size_t>(c[0].vertex)];
    const Vec3 n = normalised(cross(vertices_[static_cast<size_t>(c[1].vertex)] - a,
                                    vertices_[static_cast<size_t>(c[2].vertex)] - a));
    for (const auto& corner : c)
      sums[static_cast<size_t>(corner.vertex)] = sums[static_cast<size_t>(corner.vertex)] + n;
  }
  normals_.resize(vertices_.size());
  // A vertex that no face of three or more corners uses, or whose normals cancel out, gets a zero
  // normal.
  for (size_t i = 0; i < sums.size(); ++i) normals_[i] = normalised(sums[i]);
  // The resize may have shortened the list, so all corners, including those of the faces skipped
  // above, are pointed at entries that exist.
  for (auto& face : faces_) {
    for (auto& corner : face->corners_) corner.normal = corner.vertex;
  }
}

const std::vector<int8_t>& MeshBuilder::face_outsides() const {
  // The cached count starts at all ones while revision_ starts at 0, so the first call computes
  // even for an untouched mesh.
  if (outsides_revision_ != revision_) {
    outsides_ = outside_sides(*this);
    outsides_revision_ = revision_;
  }
  return outsides_;
}

bool MeshBuilder::save(const std::string& path) const {
  // Written beside the target and renamed at the end, so a failed write leaves a file already at
  // the path as it was.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The largest float prints as 39 digits, a sign, a point and six decimals, 47 characters;
    // three of them plus separators stay under 150.
    char line[160];
    out << "xof 0302txt 0032\n\nMesh {\n " << vertices_.size() << ";\n";
    for (size_t i = 0; i < vertices_.size(); ++i) {
      std::snprintf(line, sizeof line, " %f;%f;%f;%s\n", static_cast<double>(vertices_[i].x),
                    static_cast<double>(vertices_[i].y), static_cast<double>(vertices_[i].z),
                    i + 1 == vertices_.size() ? ";" : ",");
      out << line;
    }
    out << " " << faces_.size() << ";\n";
    for (size_t f = 0; f < faces_.size(); ++f) {
      const auto& c = faces_[f]->corners();
      out << " " << c.size() << ";";
      for (size_t k = 0; k < c.size(); ++k) out << (k ? "," : "") << c[k].vertex;
      out << (f + 1 == faces_.size() ? ";;\n" : ";,\n");
    }
    out << "\n MeshNormals {\n  " << normals_.size() << ";\n";
    for (size_t i = 0; i < normals_.size(); ++i) {
      std::snprintf(line, sizeof line, "  %f;%f;%f;%s\n", static_cast<double>(normals_[i].x),
                    static_cast<double>(normals_[i].y), static_cast<double>(normals_[i].z),
                    i + 1 == normals_.size() ? ";" : ",");
      out << line;
    }
    out << "  " << faces_.size() << ";\n";
    for (size_t f = 0; f < faces_.size(); ++f) {
      const auto& c = faces_[f]->corners();
      out << "  " << c.size() << ";";
      for (size_t k = 0; k < c.size(); ++k) out << (k ? "," : "") << c[k].normal;
      out << (f + 1 == faces_.size() ? ";;\n" : ";,\n");
    }
    out << " }\n}\n";
    // Buffered output may fail only when it is written out, so it is pushed out before the check.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  // The stream has closed at the end of its block, so the file is complete before it takes the
  // final name.
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

}  // namespace plat::rm3d
