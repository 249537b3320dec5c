#pragma once
// A viewport of the retained scene: the scene seen from a camera frame, drawn into a rectangle
// of a device. The camera looks along its frame's z axis with y up; the whole tree of the camera
// frame's root is drawn. Points nearer than the front distance or farther than the back
// distance are clipped.
//
// The field is the width of the view at the front distance: in perspective the view's half angle
// is atan(field / 2 / front); in orthographic projection the view is field / front wide at every
// distance. The field spans the larger side of the rectangle; pixels are square.

#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/rm3d/Device.h"
#include "platform/rm3d/Frame.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {

class Engine;

enum class Projection : uint8_t { kPerspective, kOrthographic };

// One visual hit by a pick, with the frames from the scene's root down to the frame holding it.
struct Pick {
  Ref<MeshBuilder> visual;
  std::vector<Ref<Frame>> frames;
  int32_t face = -1;      // the face hit nearest
  float distance = 0.0f;  // along the camera's view axis
  Vec3 position;          // the point hit, in the root's space
};

// The answer of Viewport::pick: one entry per visual hit, nearest first.
class PickedArray : public Object {
 public:
  int32_t size() const { return static_cast<int32_t>(picks_.size()); }
  // False outside the array.
  bool get_pick(int32_t index, Pick& pick) const;
  std::vector<Pick>& picks() { return picks_; }

 private:
  std::vector<Pick> picks_;
};

class Viewport : public Object {
 public:
  Viewport(Engine* engine, Ref<Device> device, Ref<Frame> camera, Rect area);

  void set_front(float d) { front_ = d; }
  void set_back(float d) { back_ = d; }
  // A field that is not above 0 is refused.
  bool set_field(float f);
  bool set_projection(Projection p) {
    projection_ = p;
    return true;
  }
  float front() const { return front_; }
  float back() const { return back_; }
  float field() const { return field_; }
  Projection projection() const { return projection_; }
  Rect area() const { return area_; }
  Device* device() const { return device_.get(); }
  Frame* camera() const { return camera_.get(); }

  // Draws the scene into the device (the rectangle first cleared to the root's background).
  void render();
  // The visuals under the point (device coordinates); null only through the test seam.
  Ref<PickedArray> pick(int32_t x, int32_t y) const;

 protected:
  ~Viewport() override;

 private:
  friend class Engine;
  Engine* engine_;  // cleared when the engine goes first
  Ref<Device> device_;
  Ref<Frame> camera_;
  Rect area_;
  float front_ = 1.0f;
  float back_ = 100.0f;
  float field_ = 0.5f;
  Projection projection_ = Projection::kPerspective;
};

}  // namespace plat::rm3d
