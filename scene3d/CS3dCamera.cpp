/*
 * Turns an orbit, given as target, distance, yaw and pitch, into the transform of the camera's
 * node, and looks after the viewport, headlight and target marker that go with it. The methods
 * that move the camera change one of the stored values and then call Place, which rebuilds the
 * transform from scratch, so rounding does not build up in the matrix. Pan and GetEyeDistance read
 * that transform back and so depend on the last Place. Two flags record whether the marker and
 * headlight are attached, and attaching, detaching and destruction all go by them.
 */
#include "scene3d/CS3dCamera.h"

#include <cmath>
#include <new>

#include "platform/rm3d/Engine.h"
#include "scene3d/CS3dDiamond.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

namespace {
constexpr double kDegree = 0.017453292519444445;
// Yaw wraps at this value, which is a full turn in radians cut to nine decimals.
constexpr double kFullTurn = 6.283185307;
constexpr double kRadianInDegrees = 57.29577951471995;
}  // namespace

CS3dCamera::CS3dCamera(const CS3dViewAttributes& attributes) {
  // The axes start as SetAttributes sets them, so that a camera without a viewport still places
  // itself with finite numbers.
  target_ = C3Vector();
  SetAttributes(attributes);
}

// Whatever is still attached is taken off first, so that neither the frame nor the parent is left
// holding the light or a deleted marker.
CS3dCamera::~CS3dCamera() {
  if (headlight_ && !headlight_detached_ && GetFrame()) GetFrame()->delete_light(headlight_.get());
  if (marker_ && !target_hidden_ && GetParent()) GetParent()->DetachDescendant(marker_);
  delete marker_;
}

void CS3dCamera::InitTypeName() { SetTypeName("CS3dCamera"); }

void CS3dCamera::SetAttributes(const CS3dViewAttributes& a) {
  InitTypeName();
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  if (engine && GetFrame())
    viewport_ = engine->create_viewport(a.device, GetFrame(),
                                        plat::Rect::from_origin({a.x, a.y}, {a.width, a.height}));
  // On a new camera this also covers a null engine, since no viewport was made then; the engine is
  // used without a test further down.
  if (!viewport_) {
    S3dReportError("CS3dCamera::SetAttributes() - CreateViewport()");
    return;
  }
  perspective_ = true;
  viewport_->set_projection(plat::rm3d::Projection::kPerspective);
  headlight_ = engine->create_light_rgb(plat::rm3d::LightType::kDirectional, 1.0f, 1.0f, 1.0f);
  if (!headlight_) {
    // Without a headlight the viewport is given up too, and the methods that test viewport_ then
    // treat the camera as having none.
    viewport_.reset();
    S3dReportError("CS3dCamera::SetAttributes() - CreateLightRGB()");
    return;
  }
  // The clipping planes at 100 and 0.1 equal the distance limits set below; SetFront and SetBack
  // later change each plane together with its limit.
  viewport_->set_back(100.0f);
  viewport_->set_front(0.1f);
  reserved_[0] = reserved_[1] = reserved_[2] = 0.0;
  yaw_ = pitch_ = 0.0;
  field_ = 0.05;
  viewport_->set_field(0.05f);
  distance_ = 10.0;
  pitch_axis_ = C3Vector(1.0, 0.0, 0.0);
  up_ = C3Vector(0.0, 0.0, 1.0);
  target_ = C3Vector();
  minimum_distance_ = 0.1;
  maximum_distance_ = 100.0;
  pitch_limit_ = 89.0;
  marker_ = new (std::nothrow) CS3dDiamond(1.0, 1.0);
  if (!marker_) {
    S3dReportOutOfMemory("CS3dCamera::SetAttributes()");
    return;
  }
  marker_->SetDrawMode(0, -1);
  marker_->Scale(0.05, 0.0, 0.0, -1);
  marker_->SetPickable(false, -1);
  // The marker and headlight exist now but are attached to nothing; ShowTarget and SetHeadlight do
  // that on request.
  target_hidden_ = true;
  headlight_detached_ = true;
  Place();
}

// Refreshes and returns the camera's one state_ member, so a reference kept from an earlier call
// changes with the next one. Copy it to keep a snapshot.
const CS3dCameraState& CS3dCamera::GetState() {
  for (int i = 0; i < 3; ++i) state_.reserved[i] = reserved_[i];
  state_.yaw = yaw_;
  state_.pitch = pitch_;
  state_.distance = distance_;
  state_.target[0] = target_.x;
  state_.target[1] = target_.y;
  state_.target[2] = target_.z;
  state_.target_shown = target_hidden_ ? 0 : 1;
  state_.headlight_on = headlight_detached_ ? 0 : 1;
  state_.perspective = perspective_ ? 1 : 0;
  state_.field = field_;
  return state_;
}

// The distance is taken as stored, without Clamped, and a field of 0 or less keeps the present
// one. Place runs before ShowTarget, so the marker is already at the new target when it appears.
void CS3dCamera::SetState(const CS3dCameraState& state) {
  for (int i = 0; i < 3; ++i) reserved_[i] = state.reserved[i];
  yaw_ = state.yaw;
  pitch_ = state.pitch;
  distance_ = state.distance;
  target_ = C3Vector(state.target[0], state.target[1], state.target[2]);
  Place();
  if (state.target_shown && target_hidden_) ShowTarget(true);
  if (state.headlight_on && headlight_detached_) SetHeadlight(true);
  SetPerspective(state.perspective != 0);
  if (state.field > 0.0 && viewport_) SetField(state.field);
}

// A request to show the marker while the camera has no parent is dropped, not remembered; the flag
// stays hidden and the caller must ask again.
void CS3dCamera::ShowTarget(bool show) {
  if (!marker_) return;
  if (show && target_hidden_) {
    if (!GetParent()) return;  // nowhere to show it yet
    GetParent()->AppendChild(marker_);
    target_hidden_ = false;
  } else if (!show && !target_hidden_) {
    if (GetParent()) GetParent()->DetachDescendant(marker_);
    target_hidden_ = true;
  }
}

void CS3dCamera::SetHeadlight(bool on) {
  if (!headlight_ || !GetFrame()) return;
  if (on && headlight_detached_) {
    // The flag changes only when the frame accepts the light, so a later delete_light is tried
    // only for a light that was added.
    if (GetFrame()->add_light(headlight_.get())) headlight_detached_ = false;
  } else if (!on && !headlight_detached_) {
    GetFrame()->delete_light(headlight_.get());
    headlight_detached_ = true;
  }
}

void CS3dCamera::SetPerspective(bool on) {
  perspective_ = on;
  if (viewport_)
    viewport_->set_projection(on ? plat::rm3d::Projection::kPerspective
                                 : plat::rm3d::Projection::kOrthographic);
}

double CS3dCamera::GetField() const { return viewport_ ? viewport_->field() : 0.0; }

void CS3dCamera::SetField(double field) {
  // Written as a negated comparison so that NaN is refused along with 0 and negative fields.
  if (!viewport_ || !(field > 0.0)) return;
  field_ = field;
  viewport_->set_field(static_cast<float>(field));
}

void CS3dCamera::ChangeField(double delta) {
  if (!viewport_) return;
  SetField(viewport_->field() + delta);
}

// The field is the full extent seen at the front plane, so half of it over the front distance is
// the tangent of half the angle. At the starting field 0.05 and front 0.1 that is 0.25, or about
// 28.07 degrees in all.
double CS3dCamera::GetViewAngle() const {
  if (!viewport_) return 0.0;
  return 2.0 * std::atan(viewport_->field() / (2.0 * viewport_->front())) * kRadianInDegrees;
}

// The inverse of GetViewAngle: 90 degrees at front 0.1 gives a field of 0.2. The field is what is
// kept, so moving the front plane later changes the angle.
void CS3dCamera::SetViewAngle(double degrees) {
  if (!viewport_ || !(degrees > 0.0)) return;
  SetField(viewport_->front() * std::tan(degrees * kDegree * 0.5) * 2.0);
}

bool CS3dCamera::Pick(int32_t x, int32_t y, CS3dObjectList& list) {
  if (!viewport_) return false;
  plat::rm3d::Ref<plat::rm3d::PickedArray> picks = viewport_->pick(x, y);
  if (!picks) return false;
  list.SetPickArray(std::move(picks));
  return true;
}

void CS3dCamera::SetTarget(const C3Vector& target) {
  target_ = target;
  Place();
}

// The maximum is tested last, so it wins if the limits ever cross.
double CS3dCamera::Clamped(double distance) const {
  if (distance < minimum_distance_) distance = minimum_distance_;
  if (distance > maximum_distance_) distance = maximum_distance_;
  return distance;
}

void CS3dCamera::SetDistance(double distance) {
  distance_ = Clamped(distance);
  Place();
}

void CS3dCamera::Yaw(double degrees) {
  yaw_ += degrees * kDegree;
  if (!std::isfinite(yaw_)) yaw_ = 0.0;
  yaw_ = std::fmod(yaw_, kFullTurn);
  // fmod keeps the sign, so a turn of -90 degrees from 0 leaves -1.5708 and becomes 4.7124. Adding
  // a full turn to a tiny negative value can round up to exactly a full turn, which the next test
  // brings back to 0.
  if (yaw_ < 0.0) yaw_ += kFullTurn;
  if (yaw_ >= kFullTurn) yaw_ -= kFullTurn;
  Place();
}

void CS3dCamera::Pitch(double degrees) {
  pitch_ += degrees * kDegree;
  // At 89 degrees the camera stops just short of looking straight along the up axis. Pitching by
  // 80 and then 20 degrees ends at 89, and the excess is not kept.
  const double limit = pitch_limit_ * kDegree;
  if (pitch_ > limit) pitch_ = limit;
  if (pitch_ < -limit) pitch_ = -limit;
  Place();
}

void CS3dCamera::Pan(double a, double b) {
  // Rows 0 and 2 are the camera's right and up axes as the last Place left them. With no yaw or
  // pitch, Pan(1, 2) moves a target at the origin to (-1, 0, -2).
  const C3Vector& right = transform_[0];
  const C3Vector& up = transform_[2];
  target_ = C3Vector(target_.x - (a * right.x + b * up.x), target_.y - (a * right.y + b * up.y),
                     target_.z - (a * right.z + b * up.z));
  Place();
}

double CS3dCamera::GetEyeDistance() const {
  const C3Vector& t = transform_[3];
  return C3Vector(t.x - target_.x, t.y - target_.y, t.z - target_.z).Length();
}

// The new limit is stored first so that Clamped already uses it. An eye 10 away is pushed out to
// 20 by SetFront(20) but stays put for SetFront(5).
void CS3dCamera::SetFront(double distance) {
  minimum_distance_ = distance;
  if (viewport_) viewport_->set_front(static_cast<float>(distance));
  if (distance > GetEyeDistance()) {
    distance_ = Clamped(distance);
    Place();
  }
}

// The mirror of SetFront: an eye 10 away is pulled in to 4 by SetBack(4).
void CS3dCamera::SetBack(double distance) {
  maximum_distance_ = distance;
  if (viewport_) viewport_->set_back(static_cast<float>(distance));
  if (distance < GetEyeDistance()) {
    distance_ = Clamped(distance);
    Place();
  }
}

// The order matters: the eye is set back along y, pitched, then yawed, all about the origin, and
// the target is added last so that the turns are about the target. With no turn, distance 10 and
// target (1, 2, 3) put the eye at (1, -8, 3).
void CS3dCamera::Place() {
  transform_.SetIdentity();
  transform_[3] = C3Vector(0.0, -distance_, 0.0);
  C3Matrix pitch;
  pitch.Rotate(pitch_, pitch_axis_);
  transform_.Multiply(pitch);
  C3Matrix yaw;
  yaw.Rotate(yaw_, up_);
  transform_.Multiply(yaw);
  C3Vector& t = transform_[3];
  t = C3Vector(t.x + target_.x, t.y + target_.y, t.z + target_.z);
  if (marker_) marker_->SetPosition(target_.x, target_.y, target_.z - 0.025);
  ApplyTransform();
}
