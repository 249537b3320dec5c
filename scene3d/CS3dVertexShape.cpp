/*
 * Makes a platform mesh, hangs it in the node's frame and keeps the scale, colour and visibility
 * that go with it. SetAttributes comes first, as it creates the vertices and normals that the
 * later calls fill by index. The setters change the own mesh and then call CS3dNode's version for
 * the rest of the tree. Scale and SetSize share unit_size_, current_scale_ and the vertices kept
 * from before a flattening, which calls that change the vertices must drop.
 */
#include "scene3d/CS3dVertexShape.h"

#include <cmath>
#include <new>

#include "platform/rm3d/Engine.h"
#include "scene3d/CS3dMaterial.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

namespace {
// Y and z change places, so (1, 2, 3) becomes (1, 3, 2); the same exchange leads back in
// FromPlatform. Doubles are narrowed to float on the way.
plat::rm3d::Vec3 ToPlatform(const C3Vector& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.z), static_cast<float>(v.y)};
}
C3Vector FromPlatform(const plat::rm3d::Vec3& v) {
  return {static_cast<double>(v.x), static_cast<double>(v.z), static_cast<double>(v.y)};
}
}  // namespace

CS3dVertexShape::CS3dVertexShape(int32_t vertex_count, int32_t normal_count, int32_t face_count) {
  SetAttributes(vertex_count, normal_count, face_count);
}

CS3dVertexShape::CS3dVertexShape(const CS3dVertexShape& source) : CS3dPrimitive(source) {
  // GetFaceCount is virtual and the source is a complete object, so a polygonal source reports its
  // own face count here.
  SetAttributes(source.vertex_count_, source.vertex_count_, source.GetFaceCount());
  CopyVertices(source);
}

CS3dVertexShape::~CS3dVertexShape() = default;

void CS3dVertexShape::InitTypeName() { SetTypeName("CS3dVertexShape"); }

void CS3dVertexShape::SetAttributes(int32_t vertex_count, int32_t normal_count,
                                    int32_t face_count) {
  InitTypeName();
  unit_size_ = C3Vector(1.0, 1.0, 1.0);
  current_scale_ = C3Vector(1.0, 1.0, 1.0);
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  mesh_ = engine ? engine->create_mesh_builder() : nullptr;
  if (!mesh_) {
    S3dReportError("CS3dVertexShape::SetAttributes() - CreateMeshBuilder()");
    return;
  }
  if (GetFrame()) {
    GetFrame()->add_visual(mesh_.get());
    shown_ = true;
  }
  mesh_->set_color_source(plat::rm3d::ColorSource::kFromVertex);
  SetColour(0x00FFFFFF, -1);
  unflattened_.clear();
  try {
    if (!mesh_->reserve_space(vertex_count, normal_count, face_count)) {
      S3dReportError("CS3dVertexShape::SetAttributes() - ReserveSpace()");
      vertex_count_ = normal_count_ = 0;
      return;
    }
    // The entries are made now so that SetVertex, SetNormal and the faces find their indices in
    // the mesh.
    for (int32_t i = 0; i < vertex_count; ++i) mesh_->add_vertex({});
    for (int32_t i = 0; i < normal_count; ++i) mesh_->add_normal({});
  } catch (const std::bad_alloc&) {
    S3dReportOutOfMemory("CS3dVertexShape::SetAttributes()");
    vertex_count_ = normal_count_ = 0;
    return;
  }
  vertex_count_ = vertex_count;
  normal_count_ = normal_count;
  faces_fetched_ = false;
  face_array_.clear();
  index_buffer_.clear();
}

void CS3dVertexShape::SetDrawMode(int32_t mode, int32_t depth) {
  draw_mode_ = ResolveDrawMode(mode, draw_mode_);
  if (mesh_) mesh_->set_quality(RenderQuality(draw_mode_));
  // The resolved mode is passed on, not the request: mode 6 on a shape in mode 5 sends 0 down, so
  // the children take the same mode instead of each stepping from its own.
  CS3dNode::SetDrawMode(draw_mode_, depth);
}

// A y or z factor of 0 means the same as x: with unit size (1, 2, 1), Scale(2, 0, 0) gives the
// factors 2, 4 and 2. An axis therefore goes flat through a zero x factor or a zero unit size.
void CS3dVertexShape::Scale(double sx, double sy, double sz, int32_t depth) {
  if (sy == 0.0) sy = sx;
  if (sz == 0.0) sz = sx;
  const double fx = unit_size_.x * sx, fy = unit_size_.y * sy, fz = unit_size_.z * sz;
  // Tested before anything changes, so a refused call leaves the shape and its children as they
  // were.
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fz)) return;
  // Must come before the mesh and current_scale_ change, since both are copied as they stand.
  if (fx == 0.0 || fy == 0.0 || fz == 0.0) KeepUnflattened();
  current_scale_ = C3Vector(current_scale_.x * fx, current_scale_.y * fy, current_scale_.z * fz);
  if (mesh_) mesh_->scale(static_cast<float>(fx), static_cast<float>(fz), static_cast<float>(fy));
  CS3dNode::Scale(fx, fy, fz, depth);
}

// From a current scale of 2, size 3 calls Scale with 1/2, which the unit size turns into the
// factor 1.5, and 2 * 1.5 is 3. Depth -1 leaves the children alone.
void CS3dVertexShape::SetSize(double sx, double sy, double sz) {
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) return;
  // Takes zeros out of the current scale, which is divided by below. If z went flat from 5, the
  // scale is 5 again here, and a new size of 4 gives the factor 0.8.
  RestoreUnflattened();
  unit_size_ = C3Vector(sx, sy, sz);
  Scale(1.0 / current_scale_.x, 1.0 / current_scale_.y, 1.0 / current_scale_.z, -1);
}

void CS3dVertexShape::KeepUnflattened() {
  // Only the first flattening is kept: after it the vertices no longer tell the axis.
  if (!mesh_ || !unflattened_.empty()) return;
  // An axis is flat already and its vertices were dropped since, so there is no full shape left to
  // keep.
  if (current_scale_.x == 0.0 || current_scale_.y == 0.0 || current_scale_.z == 0.0) return;
  try {
    unflattened_.reserve(mesh_->vertices().size());
    for (const plat::rm3d::Vec3& v : mesh_->vertices()) unflattened_.push_back(FromPlatform(v));
  } catch (const std::bad_alloc&) {
    // A partial copy must not stay, because RestoreUnflattened takes a list that is not empty as
    // complete.
    unflattened_.clear();
    S3dReportOutOfMemory("CS3dVertexShape::Scale()");
    return;
  }
  unflattened_scale_ = current_scale_;
}

void CS3dVertexShape::RestoreUnflattened() {
  if (mesh_ && !unflattened_.empty()) {
    for (size_t i = 0; i < unflattened_.size(); ++i)
      mesh_->set_vertex(static_cast<int32_t>(i), ToPlatform(unflattened_[i]));
    current_scale_ = unflattened_scale_;
    unflattened_.clear();
    return;
  }
  // Vertices set since the flattening are taken as they stand on a flat axis.
  for (int axis = 0; axis < 3; ++axis) {
    // With 1 in place of 0, the next SetSize multiplies the vertices on this axis by the whole new
    // size.
    if (current_scale_[axis] == 0.0) current_scale_[axis] = 1.0;
  }
}

void CS3dVertexShape::SetColour(uint32_t colour, int32_t depth) {
  StoreColour(colour);
  if (mesh_) mesh_->set_color(S3dPackColour(colour));
  CS3dNode::SetColour(colour, depth);
}

void CS3dVertexShape::SetVisible(bool visible, int32_t depth) {
  if (mesh_ && GetFrame()) {
    // shown_ tells whether the frame holds the mesh, so repeated calls neither add nor remove it
    // twice.
    if (shown_ && !visible) {
      GetFrame()->delete_visual(mesh_.get());
      shown_ = false;
    } else if (!shown_ && visible) {
      GetFrame()->add_visual(mesh_.get());
      shown_ = true;
      SetColour(GetColour(), -1);
    }
  }
  CS3dNode::SetVisible(visible, depth);
}

void CS3dVertexShape::SetMaterial(CS3dMaterial* material, int32_t depth) {
  if (material) {
    // Stored as well, so that SetVisible brings the material's colour back when the shape is shown
    // again. A null material leaves this shape unchanged but is still passed on.
    StoreColour(material->GetColour());
    if (mesh_) {
      mesh_->set_color(S3dPackColour(material->GetColour()));
      mesh_->set_material(plat::rm3d::Ref<plat::rm3d::Material>(material->GetMaterial()));
    }
  }
  CS3dNode::SetMaterial(material, depth);
}

int32_t CS3dVertexShape::GetFaceCount() const { return mesh_ ? mesh_->face_count() : 0; }

int32_t CS3dVertexShape::GetIndexCount() {
  if (!mesh_) return 0;
  std::vector<plat::rm3d::Ref<plat::rm3d::Face>> faces;
  if (!mesh_->get_faces(faces)) {
    S3dReportError("CS3dVertexShape::GetIndexCount() - GetFaces()");
    return 0;
  }
  int32_t count = 0;
  // Each face counts its vertices and its closing -1, so two triangles and a quad make 4 + 4 + 5 =
  // 13.
  for (const auto& face : faces) count += face->vertex_count() + 1;
  return count;
}

const int32_t* CS3dVertexShape::GetFaceIndices(int32_t face, int32_t& count) {
  count = 0;
  if (!mesh_) return nullptr;
  // The faces are fetched at the first call and kept until SetAttributes resets the flag.
  if (!faces_fetched_) {
    if (!mesh_->get_faces(face_array_)) return nullptr;
    faces_fetched_ = true;
  }
  if (face < 0 || face >= static_cast<int32_t>(face_array_.size())) return nullptr;
  const plat::rm3d::Face& f = *face_array_[static_cast<size_t>(face)];
  index_buffer_.clear();
  for (int32_t i = 0; i < f.vertex_count(); ++i) index_buffer_.push_back(f.vertex_index(i));
  index_buffer_.push_back(-1);
  count = f.vertex_count();
  return index_buffer_.data();
}

void CS3dVertexShape::TranslateVertices(double dx, double dy, double dz) {
  // The kept vertices stand at the old place, and restoring them would undo the move.
  unflattened_.clear();
  if (mesh_)
    mesh_->translate(static_cast<float>(dx), static_cast<float>(dz), static_cast<float>(dy));
}

bool CS3dVertexShape::SaveToFile(const std::string& file_name) {
  return mesh_ && mesh_->save(file_name);
}

void CS3dVertexShape::SetVertex(int32_t index, const C3Vector& point) {
  if (!mesh_) return;
  unflattened_.clear();
  if (!mesh_->set_vertex(index, ToPlatform(point))) {
    S3dReportError("CS3dVertexShape::SetVertex() - SetVertex()");
    return;
  }
  // An accepted index equal to the count, one past the last vertex, is taken as a vertex added.
  if (index == vertex_count_) ++vertex_count_;
}

int32_t CS3dVertexShape::SetNormal(int32_t index, const C3Vector& vector) {
  if (!mesh_) return 0;
  if (!mesh_->set_normal(index, ToPlatform(vector))) {
    S3dReportError("CS3dVertexShape::SetNormal() - SetNormal()");
    return 0;
  }
  if (index == normal_count_) ++normal_count_;
  // The number of normals, or 0 when the normal was not set.
  return normal_count_;
}

void CS3dVertexShape::SetVertices(int32_t first, int32_t count, const C3Vector* points) {
  for (int32_t i = 0; i < count; ++i) SetVertex(first + i, points[i]);
}

void CS3dVertexShape::SetNormals(int32_t first, int32_t count, const C3Vector* vectors) {
  for (int32_t i = 0; i < count; ++i) SetNormal(first + i, vectors[i]);
}

void CS3dVertexShape::CopyVertices(const CS3dVertexShape& source) {
  if (!mesh_ || !source.mesh_) return;
  unflattened_.clear();
  std::vector<plat::rm3d::Vec3> vertices, normals;
  // Asks for as many entries as this shape counts, so SetAttributes must have run first. The
  // values go from mesh to mesh in platform order, without the exchange of y and z.
  if (!source.mesh_->get_vertices(vertex_count_, vertices, normal_count_, normals)) {
    S3dReportError("CS3dVertexShape::CopyVertices() - GetVertices()");
    return;
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!mesh_->set_vertex(static_cast<int32_t>(i), vertices[i])) {
      S3dReportError("CS3dVertexShape::CopyVertices() - SetVertex()");
      return;
    }
  }
  for (size_t i = 0; i < normals.size(); ++i) {
    if (!mesh_->set_normal(static_cast<int32_t>(i), normals[i])) {
      S3dReportError("CS3dVertexShape::CopyVertices() - SetNormal()");
      return;
    }
  }
}

bool CS3dVertexShape::GetVerticesAndNormals(int32_t vertex_count, C3Vector* points,
                                            int32_t normal_count, C3Vector* vectors) const {
  if (!mesh_) return false;
  std::vector<plat::rm3d::Vec3> vertices, normals;
  if (!mesh_->get_vertices(vertex_count, vertices, normal_count, normals)) return false;
  // The caller's arrays need room for all the entries the mesh returns.
  for (size_t i = 0; i < vertices.size(); ++i) points[i] = FromPlatform(vertices[i]);
  for (size_t i = 0; i < normals.size(); ++i) vectors[i] = FromPlatform(normals[i]);
  return true;
}

int32_t CS3dVertexShape::GetVertexCount() const { return mesh_ ? mesh_->vertex_count() : 0; }

void CS3dVertexShape::GenerateNormals() {
  if (mesh_) mesh_->generate_normals();
}
