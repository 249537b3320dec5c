#pragma once
// A camera of a 3-D view: a node whose frame is the camera of a platform viewport on the view's
// device. It orbits a target point at a distance, turned by a yaw about its up axis and a pitch
// about its pitch axis; it starts 10 away on the negative y axis looking at the origin. It
// carries a small diamond that marks the target (a child of the camera's parent while shown) and
// a white directional headlight (on the camera's frame while attached).
//
// A camera whose viewport could not be made still computes its placement; the field and view
// angle are then left alone (the angle reads 0).
//
// User-interface thread only.

#include <cstdint>

#include "foundation/C3Vector.h"
#include "platform/rm3d/Object.h"
#include "scene3d/CS3dNode.h"

namespace plat::rm3d {
class Device;
class Light;
class Viewport;
}  // namespace plat::rm3d

class CS3dDiamond;
class CS3dObjectList;
class CS3dScene;

// The placement of a camera as the workspace view stores it.
struct CS3dCameraState {
  double reserved[3] = {0.0, 0.0, 0.0};
  double yaw = 0.0;
  double pitch = 0.0;
  double distance = 0.0;
  double target[3] = {0.0, 0.0, 0.0};
  int32_t target_shown = 0;
  int32_t headlight_on = 0;
  int32_t perspective = 0;
  double field = 0.0;
};

// What a view hands each new camera: its device, scene and the viewport's rectangle.
struct CS3dViewAttributes {
  plat::rm3d::Device* device = nullptr;
  CS3dScene* scene = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class CS3dCamera : public CS3dNode {
 public:
  explicit CS3dCamera(const CS3dViewAttributes& attributes);
  ~CS3dCamera() override;

  void InitTypeName() override;

  void SetAttributes(const CS3dViewAttributes& attributes);
  const CS3dCameraState& GetState();
  void SetState(const CS3dCameraState& state);
  void ShowTarget(bool show);
  void SetHeadlight(bool on);
  void SetPerspective(bool on);
  double GetField() const;
  void SetField(double field);
  void ChangeField(double delta);
  double GetViewAngle() const;
  void SetViewAngle(double degrees);
  const C3Vector& GetUp() const { return up_; }
  void SetUp(const C3Vector& up) { up_ = up; }
  // Fills the list's pick array with the viewport's pick at the point; false without one.
  bool Pick(int32_t x, int32_t y, CS3dObjectList& list);
  void SetTarget(const C3Vector& target);
  void SetDistance(double distance);
  void Yaw(double degrees);
  void Pitch(double degrees);
  // Moves the target against the camera's right (a) and up (b) directions.
  void Pan(double a, double b);
  void SetFront(double distance);
  void SetBack(double distance);

  const C3Vector& GetTarget() const { return target_; }
  double GetDistance() const { return distance_; }
  double GetYaw() const { return yaw_; }
  double GetPitch() const { return pitch_; }
  double GetMinimumDistance() const { return minimum_distance_; }
  double GetMaximumDistance() const { return maximum_distance_; }
  bool IsPerspective() const { return perspective_; }
  bool IsTargetShown() const { return !target_hidden_; }
  bool IsHeadlightOn() const { return !headlight_detached_; }
  // The length of (the camera's position - the target).
  double GetEyeDistance() const;
  plat::rm3d::Viewport* GetViewport() const { return viewport_.get(); }
  CS3dDiamond* GetTargetMarker() const { return marker_; }

 private:
  void Place();
  double Clamped(double distance) const;

  C3Vector up_{0.0, 0.0, 1.0};
  C3Vector pitch_axis_{1.0, 0.0, 0.0};
  C3Vector target_;
  double maximum_distance_ = 100.0;
  double minimum_distance_ = 0.1;
  double pitch_limit_ = 89.0;
  plat::rm3d::Ref<plat::rm3d::Viewport> viewport_;
  plat::rm3d::Ref<plat::rm3d::Light> headlight_;
  double reserved_[3] = {0.0, 0.0, 0.0};
  double yaw_ = 0.0;
  double pitch_ = 0.0;
  double distance_ = 10.0;
  double field_ = 0.05;
  CS3dCameraState state_;
  CS3dDiamond* marker_ = nullptr;  // owned
  bool headlight_detached_ = true;
  bool target_hidden_ = true;
  bool perspective_ = true;
};
