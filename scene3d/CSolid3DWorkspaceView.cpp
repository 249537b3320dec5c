/*
 * Turns mouse messages into moves of the active camera. Button messages keep the button bits and
 * the last point; a mouse move is measured from that point and goes to the left, right or
 * both-button drag according to the bits, which turns, dollies or pans the camera. The moved bit
 * tells a drag from a click when a button comes up. Pans and turns are scaled by the view's size,
 * kept here as doubles.
 */
#include "scene3d/CSolid3DWorkspaceView.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"

FW_DEFINE_CREATABLE(CSolid3DWorkspaceView, CSolid3DView);

CSolid3DWorkspaceView::CSolid3DWorkspaceView() = default;
CSolid3DWorkspaceView::~CSolid3DWorkspaceView() = default;

void CSolid3DWorkspaceView::on_initial_update() {
  CSolid3DView::on_initial_update();
  const plat::Rect client = client_rect();
  width_ = client.right;
  height_ = client.bottom;
}

void CSolid3DWorkspaceView::Resize(uint32_t type, int32_t width, int32_t height) {
  CSolid3DView::Resize(type, width, height);
  width_ = width;
  height_ = height;
}

void CSolid3DWorkspaceView::OnLeftClick(uint32_t, int32_t, int32_t) {}
void CSolid3DWorkspaceView::OnRightClick(uint32_t, int32_t, int32_t) {}

// A view of no width or height turns nothing: the ratios below would not be numbers.
void CSolid3DWorkspaceView::Pan(double dx, double dy) {
  CS3dCamera* camera = Active();
  if (!camera || !(width_ > 0.0) || !(height_ > 0.0)) return;
  // The added 5 keeps a pan moving when the distance is near 0. At width 800 and distance 15, 80
  // pixels give 80 / 800 * 20 = 2; dy changes sign because pixels count downwards.
  const double c = camera->GetDistance() + 5.0;
  camera->Pan(dx / width_ * c, -(dy / height_ * c));
}

void CSolid3DWorkspaceView::Yaw(double dx) {
  CS3dCamera* camera = Active();
  // In a view 800 wide, 200 pixels to the right give 200 / 800 * -360 = -90 degrees.
  if (camera && width_ > 0.0) camera->Yaw(dx / width_ * -360.0);
}

void CSolid3DWorkspaceView::Pitch(double dy) {
  CS3dCamera* camera = Active();
  if (camera && height_ > 0.0) camera->Pitch(dy / height_ * -180.0);
}

void CSolid3DWorkspaceView::Dolly(double dy) {
  CS3dCamera* camera = Active();
  if (!camera) return;
  // Dragging down 40 pixels adds a tenth of the distance, so the steps grow as the camera moves
  // away.
  camera->SetDistance(camera->GetEyeDistance() + camera->GetDistance() * dy * 0.0025);
}

void CSolid3DWorkspaceView::OnLeftDrag(double dx, double dy, int32_t, int32_t) {
  Yaw(dx);
  Pitch(dy);
}

void CSolid3DWorkspaceView::OnRightDrag(double, double dy, int32_t, int32_t) { Dolly(dy); }

void CSolid3DWorkspaceView::OnBothDrag(double dx, double dy, int32_t, int32_t) { Pan(dx, dy); }

void CSolid3DWorkspaceView::OnButtonDown(uint32_t bit, plat::Point point) {
  buttons_ = (buttons_ & ~kMoved) | bit;
  last_ = point;
  plat::ui::set_capture(handle());
}

void CSolid3DWorkspaceView::OnButtonUp(uint32_t bit, uint32_t flags, plat::Point point) {
  // Equal when this button's bit is the sole one set: for the right button 2 is a click, while 6
  // (moved) and 3 (both down) are not.
  if (buttons_ == bit) {
    if (bit == kLeftDown)
      OnLeftClick(flags, point.x, point.y);
    else
      OnRightClick(flags, point.x, point.y);
  }
  const uint32_t other = bit == kLeftDown ? kRightDown : kLeftDown;
  buttons_ &= ~bit;
  if (!(buttons_ & other)) buttons_ &= ~kMoved;
  if (buttons_ != 0)
    last_ = point;
  else
    plat::ui::release_capture();
}

void CSolid3DWorkspaceView::OnMouseMove(plat::Point point) {
  if (buttons_ == 0 || buttons_ == kMoved) return;
  const int32_t dx = point.x - last_.x, dy = point.y - last_.y;
  // A step of (1, 1) has the square 2, under 4, and is ignored; last_ stays put, so slow moves add
  // up until they pass.
  if (dx * dx + dy * dy < drag_threshold_ * drag_threshold_) return;
  last_ = point;
  buttons_ |= kMoved;
  const double fx = dx, fy = dy;
  switch (buttons_) {
    case kLeftDown | kMoved:
      OnLeftDrag(fx, fy, point.x, point.y);
      break;
    case kRightDown | kMoved:
      OnRightDrag(fx, fy, point.x, point.y);
      break;
    case kLeftDown | kRightDown | kMoved:
      OnBothDrag(fx, fy, point.x, point.y);
      break;
    default:
      break;
  }
}

plat::ui::LResult CSolid3DWorkspaceView::window_proc(uint32_t message, plat::ui::WParam wparam,
                                                     plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  const plat::Point point = plat::ui::point_of(lparam);
  switch (message) {
    case msg::kLButtonDown:
      OnButtonDown(kLeftDown, point);
      return 0;
    case msg::kRButtonDown:
      OnButtonDown(kRightDown, point);
      return 0;
    case msg::kLButtonUp:
      OnButtonUp(kLeftDown, static_cast<uint32_t>(wparam), point);
      return 0;
    case msg::kRButtonUp:
      OnButtonUp(kRightDown, static_cast<uint32_t>(wparam), point);
      return 0;
    case msg::kMouseMove: {
      const plat::ui::LResult r = CSolid3DView::window_proc(message, wparam, lparam);
      OnMouseMove(point);
      return r;
    }
    case msg::kSize: {
      const plat::ui::LResult r = CSolid3DView::window_proc(message, wparam, lparam);
      // A zero size is stored too, which is why Pan, Yaw and Pitch test it before dividing.
      width_ = plat::ui::x_of(lparam);
      height_ = plat::ui::y_of(lparam);
      return r;
    }
    default:
      return CSolid3DView::window_proc(message, wparam, lparam);
  }
}
