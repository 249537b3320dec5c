/*
 * Keeps a reference to each platform face in faces_, so that a face can be filled, read and
 * coloured by its position. The base makes the vertices first, SetAttributes then adds empty
 * faces, and SetFaces or CopyFaces fills them. Both end in NoteFaceSizes with the sizes of the
 * list as given, not of what the mesh accepted.
 */
#include "scene3d/CS3dPolygonalShape.h"

#include <new>

#include "platform/rm3d/MeshBuilder.h"
#include "scene3d/S3dReport.h"

CS3dPolygonalShape::CS3dPolygonalShape(int32_t vertex_count, int32_t face_count)
    : CS3dVertexShape(vertex_count, vertex_count, face_count) {
  SetAttributes(face_count);
}

CS3dPolygonalShape::CS3dPolygonalShape(const CS3dPolygonalShape& source) : CS3dVertexShape(source) {
  SetAttributes(source.face_count_);
  CopyFaces(source);
}

CS3dPolygonalShape::~CS3dPolygonalShape() = default;

void CS3dPolygonalShape::InitTypeName() { SetTypeName("CS3dPolygonalShape"); }

void CS3dPolygonalShape::SetAttributes(int32_t face_count) {
  InitTypeName();
  faces_.clear();
  plat::rm3d::MeshBuilder* mesh = GetMeshBuilder();
  try {
    for (int32_t k = 0; mesh && k < face_count; ++k) {
      plat::rm3d::Ref<plat::rm3d::Face> face = mesh->create_face();
      if (!face) {
        S3dReportError("CS3dPolygonalShape::SetAttributes() - CreateFace()");
        break;
      }
      faces_.push_back(std::move(face));
    }
  } catch (const std::bad_alloc&) {
    S3dReportOutOfMemory("CS3dPolygonalShape::SetAttributes()");
  }
  // Counted from the faces really made, so that after a failure halfway each position below
  // face_count_ still has a face.
  face_count_ = static_cast<int32_t>(faces_.size());
  largest_face_ = 0;
  index_buffer_.clear();
  SetDrawMode(4, -1);
}

// With two faces and the list 0 1 2 -1 0 2 3 4 -1 the sizes are 3 and 4, so the largest face is 4
// and the index count 9.
void CS3dPolygonalShape::SetFaces(int32_t face_count, std::span<const int32_t> indices) {
  size_t at = 0;
  int32_t largest = 0;
  for (int32_t k = 0; k < face_count && at < indices.size(); ++k) {
    plat::rm3d::Face* face = k < face_count_ ? faces_[static_cast<size_t>(k)].get() : nullptr;
    int32_t size = 0;
    bool failed = false;
    for (; at < indices.size() && indices[at] != -1; ++at, ++size) {
      // The indices of a missing or failed face are still walked, so that the next face starts
      // behind the right -1.
      if (!face || failed) continue;
      if (!face->add_vertex_and_normal_indexed(indices[at], indices[at])) {
        S3dReportError("CS3dPolygonalShape::SetFaces() - AddVertexAndNormalIndexed()");
        failed = true;
      }
    }
    if (at < indices.size()) ++at;  // the face's -1
    if (size > largest) largest = size;
  }
  NoteFaceSizes(largest, static_cast<int32_t>(at));
}

void CS3dPolygonalShape::CopyFaces(const CS3dPolygonalShape& source) {
  int32_t largest = 0, index_count = 0;
  const size_t n = std::min(faces_.size(), source.faces_.size());
  for (size_t k = 0; k < n; ++k) {
    const plat::rm3d::Face& from = *source.faces_[k];
    for (int32_t i = 0; i < from.vertex_count(); ++i) {
      const int32_t index = from.vertex_index(i);
      if (!faces_[k]->add_vertex_and_normal_indexed(index, index)) {
        S3dReportError("CS3dPolygonalShape::CopyFaces() - AddVertexAndNormalIndexed()");
        break;
      }
    }
    if (from.vertex_count() > largest) largest = from.vertex_count();
    // One more for the -1 that ends the face in the flat list.
    index_count += from.vertex_count() + 1;
  }
  NoteFaceSizes(largest, index_count);
}

void CS3dPolygonalShape::NoteFaceSizes(int32_t largest, int32_t index_count) {
  largest_face_ = largest;
  index_count_ = index_count;
  index_buffer_.assign(static_cast<size_t>(largest) + 1, -1);
}

const int32_t* CS3dPolygonalShape::GetFaceIndices(int32_t face, int32_t& count) {
  count = 0;
  if (face < 0 || face >= face_count_) return nullptr;
  const plat::rm3d::Face& f = *faces_[static_cast<size_t>(face)];
  // One entry longer than the face, so the last -1 is never overwritten: a triangle gives four
  // entries and a count of 3.
  index_buffer_.assign(static_cast<size_t>(f.vertex_count()) + 1, -1);
  for (int32_t i = 0; i < f.vertex_count(); ++i)
    index_buffer_[static_cast<size_t>(i)] = f.vertex_index(i);
  count = f.vertex_count();
  return index_buffer_.data();
}

void CS3dPolygonalShape::SetFaceColour(int32_t face, uint32_t colour) {
  if (face < 0 || face >= face_count_) return;
  faces_[static_cast<size_t>(face)]->set_color(S3dPackColour(colour));
}

void CS3dPolygonalShape::SetFacesColour(int32_t first, int32_t count, uint32_t colour) {
  // Each position is checked on its own: with 4 faces, first 2 and count 5 colour faces 2 and 3
  // only.
  for (int32_t k = first; k < first + count; ++k) SetFaceColour(k, colour);
}
