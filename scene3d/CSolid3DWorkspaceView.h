#pragma once
// A 3-D view moved with the mouse: dragging with the left button orbits the active camera, with
// the right button moves it nearer or farther, with both buttons pans it. A press and release of
// one button without a move of at least the drag threshold (2 pixels) is a click. Releasing one
// of two buttons keeps the drag going with the other.
//
// A drag across the full width turns the camera once round its up axis, across the full height
// tilts it by 180 degrees (within its pitch limit); 400 pixels down with the right button double
// the distance; a full-width pan moves the target by the distance plus 5.
//
// User-interface thread only.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "scene3d/CSolid3DView.h"

class CSolid3DWorkspaceView : public CSolid3DView {
  FW_DECLARE_CLASS()

 public:
  // Button state bits.
  static constexpr uint32_t kLeftDown = 1;
  static constexpr uint32_t kRightDown = 2;
  static constexpr uint32_t kMoved = 4;

  CSolid3DWorkspaceView();
  ~CSolid3DWorkspaceView() override;

  void on_initial_update() override;
  void Resize(uint32_t type, int32_t width, int32_t height) override;

  virtual void OnLeftClick(uint32_t flags, int32_t x, int32_t y);
  virtual void OnRightClick(uint32_t flags, int32_t x, int32_t y);
  virtual void Pan(double dx, double dy);
  virtual void Yaw(double dx);
  virtual void Pitch(double dy);
  virtual void Dolly(double dy);
  virtual void OnLeftDrag(double dx, double dy, int32_t x, int32_t y);
  virtual void OnRightDrag(double dx, double dy, int32_t x, int32_t y);
  virtual void OnBothDrag(double dx, double dy, int32_t x, int32_t y);

  uint32_t GetButtonState() const { return buttons_; }
  double GetViewWidth() const { return width_; }
  double GetViewHeight() const { return height_; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void OnButtonDown(uint32_t bit, plat::Point point);
  void OnButtonUp(uint32_t bit, uint32_t flags, plat::Point point);
  void OnMouseMove(plat::Point point);
  CS3dCamera* Active() const { return GetCamera(GetActiveCamera()); }

  double width_ = 0.0;
  double height_ = 0.0;
  uint32_t buttons_ = 0;
  plat::Point last_;
  int32_t drag_threshold_ = 2;
};
