/*
 * Holds what wrap shapes share: the change between global and local coordinates, the constraint
 * point, the id and the straight-line ending. Append takes local points and stores them in the
 * path as global ones.
 */
#include "subjectmodel/VWrapObject.h"

#include <atomic>

namespace {

// Every wrap object made in the process takes the next id.
std::atomic<int> next_id{0};

}  // namespace

VWrapVector VPose::LocalToGlobal(const VWrapVector& p) const {
  return VWrapVector(rows_[0].Dot(p), rows_[1].Dot(p), rows_[2].Dot(p)) + translation_;
}

// The rows must be orthonormal: the transpose then undoes the rotation, and weighting the rows by
// d applies it without an inverse.
VWrapVector VPose::GlobalToLocal(const VWrapVector& g) const {
  const VWrapVector d = g - translation_;
  return rows_[0] * d.x + rows_[1] * d.y + rows_[2] * d.z;
}

void VPose::Set(const VWrapVector rows[3], const VWrapVector& translation) {
  for (int i = 0; i < 3; ++i) rows_[i] = rows[i];
  translation_ = translation;
}

VWrapObject::VWrapObject() : id_(next_id++) {}

VWrapObject::~VWrapObject() = default;

bool VWrapObject::GetPoint(const VWrapVector&, const VWrapVector&, VWrapPathPoint&) {
  return false;
}

void VWrapObject::SetPose(const VWrapVector& translation, const VWrapVector rotation_rows[3]) {
  pose_.Set(rotation_rows, translation);
}

// The point is kept in local coordinates, so the pose must be set first; a later SetPose carries
// it along.
void VWrapObject::SetConstraintPoint(const VWrapVector& global) {
  VWrapVector on_surface = constraint_;
  ProjectToSurface(GlobalToLocal(global), on_surface);
  constraint_ = on_surface;
}

bool VWrapObject::Straight(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                           double& length) {
  path.clear();
  length = (end - start).Length();
  return false;
}

void VWrapObject::Append(VWrapPath& path, const VWrapVector& local) const {
  const VWrapVector g = LocalToGlobal(local);
  path.push_back({g.x, g.y, g.z, id_});
}
