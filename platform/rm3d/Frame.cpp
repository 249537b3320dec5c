/*
 * Keeps the two directions of the frame tree in step: children_ owns by counted reference, parent_
 * is a plain pointer back, and a move or removal updates both. root and world_transform climb the
 * parent pointers, so they end only because add_child refuses cycles. Meshes and lights go through
 * shared list helpers, which compare by object identity.
 */
#include "platform/rm3d/Frame.h"

#include <algorithm>

#include "platform/rm3d/FailureSeam.h"

namespace plat::rm3d {

namespace {
template <typename T>
bool remove_from(std::vector<Ref<T>>& list, T* item) {
  auto it =
      std::find_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

template <typename T>
bool add_once(std::vector<Ref<T>>& list, T* item) {
  if (!item) return false;
  for (const auto& r : list) {
    if (r.get() == item) return true;
  }
  list.emplace_back(item);
  return true;
}
}  // namespace

Frame::~Frame() {
  // A child held elsewhere outlives this frame, and its parent pointer would dangle.
  for (auto& child : children_) child->parent_ = nullptr;
}

bool Frame::add_child(Frame* child) {
  if (seam::should_fail(Call::kAddChild) || !child) return false;
  for (Frame* f = this; f; f = f->parent_) {
    if (f == child) return false;
  }
  if (child->parent_ == this) return true;
  // Holds the child while its old parent's list lets go; that entry may be the last reference.
  Ref<Frame> keep(child);
  if (child->parent_) remove_from(child->parent_->children_, child);
  child->parent_ = this;
  children_.push_back(std::move(keep));
  return true;
}

bool Frame::delete_child(Frame* child) {
  if (!child || child->parent_ != this) return false;
  // Cleared first, since the removal may delete the child.
  child->parent_ = nullptr;
  return remove_from(children_, child);
}

Frame* Frame::root() {
  Frame* f = this;
  while (f->parent_) f = f->parent_;
  return f;
}

Matrix4 Frame::world_transform() const {
  Matrix4 m = transform_;
  for (const Frame* f = parent_; f; f = f->parent_) m = m.then(f->transform_);
  return m;
}

bool Frame::add_visual(MeshBuilder* mesh) { return add_once(visuals_, mesh); }
bool Frame::delete_visual(MeshBuilder* mesh) { return remove_from(visuals_, mesh); }
bool Frame::add_light(Light* light) {
  if (seam::should_fail(Call::kAddLight)) return false;
  return add_once(lights_, light);
}
bool Frame::delete_light(Light* light) { return remove_from(lights_, light); }

}  // namespace plat::rm3d
