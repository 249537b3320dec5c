#pragma once
// A frame of the retained scene: a local transform, the meshes and lights it carries, and child
// frames. A child's transform is relative to its parent; what is set on a frame (its transform)
// applies to everything below it. A frame holds a reference to each child, mesh and light; a
// child knows its parent without holding it. The frame without a parent is the root of its
// scene, and its background colour is the colour a viewport onto that scene is cleared to.

#include <vector>

#include "platform/rm3d/Light.h"
#include "platform/rm3d/Math3d.h"
#include "platform/rm3d/MeshBuilder.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {

class Frame : public Object {
 public:
  Frame() = default;

  // Moves the child here from wherever it hung; fails for a null child, the frame itself or one
  // of its ancestors (a frame is never its own descendant).
  bool add_child(Frame* child);
  // Fails when the frame is not a child of this one.
  bool delete_child(Frame* child);
  const std::vector<Ref<Frame>>& children() const { return children_; }
  Frame* parent() const { return parent_; }
  // The frame at the top of this frame's tree (the frame itself without a parent).
  Frame* root();

  // The transform replaces the local transform.
  void set_transform(const Matrix4& m) { transform_ = m; }
  const Matrix4& transform() const { return transform_; }
  // Local transform followed by every ancestor's: from this frame's space to the root's.
  Matrix4 world_transform() const;

  // Adding a mesh or light twice keeps one; deleting one not added fails.
  bool add_visual(MeshBuilder* mesh);
  bool delete_visual(MeshBuilder* mesh);
  const std::vector<Ref<MeshBuilder>>& visuals() const { return visuals_; }
  bool add_light(Light* light);
  bool delete_light(Light* light);
  const std::vector<Ref<Light>>& lights() const { return lights_; }

  void set_scene_background(Argb color) { background_ = color; }
  Argb scene_background() const { return background_; }

 protected:
  ~Frame() override;

 private:
  Frame* parent_ = nullptr;
  std::vector<Ref<Frame>> children_;
  std::vector<Ref<MeshBuilder>> visuals_;
  std::vector<Ref<Light>> lights_;
  Matrix4 transform_;
  Argb background_ = argb(255, 0, 0, 0);
};

}  // namespace plat::rm3d
