#pragma once
// A view that draws a 3-D scene. It renders through a device on an off-screen surface, whose
// width is the view's width raised to a power of two (16 at least), and copies the picture into
// its window through the display's primary surface, clipped to the window. It holds up to ten
// cameras, each with a viewport on the device; the active one answers picks.
//
// The document must be a CSolid3DDoc. Without the display or the retained scene (the holder
// could not make them) the view makes no surfaces and draws, presents and picks nothing.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/base/Result.h"
#include "platform/fw/View.h"
#include "platform/rm3d/Object.h"
#include "scene3d/CS3dCamera.h"

namespace plat::rm3d {
class Clipper;
class Device;
class Surface;
}  // namespace plat::rm3d

class CS3dObjectList;
class CS3dScene;

class CSolid3DView : public plat::fw::View {
  FW_DECLARE_CLASS()

 public:
  static constexpr int32_t kMaxCameras = 10;

  CSolid3DView();
  ~CSolid3DView() override;

  void on_initial_update() override;
  // All drawing goes through the platform.
  void on_draw(plat::gfx::DeviceContext&) override {}
  // The document's scene, remembered.
  virtual CS3dScene* GetScene();
  // Rebuilds the surfaces and the device at the size, and the first camera on them with its
  // state.
  virtual void Resize(uint32_t type, int32_t width, int32_t height);

  // A camera on the view's device (a zero width or height takes the device's); not yet added.
  std::unique_ptr<CS3dCamera> CreateCamera(int32_t x, int32_t y, int32_t width, int32_t height);
  // Takes the camera and attaches it under the scene's root; false for an eleventh, which the
  // caller keeps.
  bool AddCamera(std::unique_ptr<CS3dCamera>& camera);
  // Deletes the camera; false when it is not the view's.
  bool RemoveCamera(CS3dCamera* camera);
  CS3dCamera* GetCamera(int32_t index) const;
  int32_t GetCameraCount() const { return camera_count_; }
  int32_t GetActiveCamera() const { return active_camera_; }
  void SetActiveCamera(int32_t index) { active_camera_ = index; }
  // The pickable primitives under the point, or null when none is hit.
  std::unique_ptr<CS3dObjectList> Pick(plat::Point point);
  // Renders the scene, lets the view draw over the rendered picture (DrawOverPicture) and copies
  // the picture into the window.
  plat::HResult Present();
  int32_t SetBackgroundColour(uint32_t colour);

  plat::rm3d::Device* GetDevice() const { return device_.get(); }
  plat::rm3d::Surface* GetOffscreenSurface() const { return offscreen_.get(); }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  // The width of an off-screen surface for a view of the width.
  static int32_t OffscreenWidth(int32_t width);

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  void OnSize(uint32_t type, int32_t cx, int32_t cy);
  // What the view draws over the freshly rendered picture before it goes to the window (titles,
  // overlays); nothing here.
  virtual void DrawOverPicture() {}

 private:
  bool CreateSurfaces(int32_t width, int32_t height);
  bool CreateClipper();
  bool CreateDevice();
  void SetDeviceQuality();
  void ReleasePlatform();
  void DeleteCameras();

  std::array<CS3dCamera*, kMaxCameras> cameras_{};  // owned
  int32_t camera_count_ = 0;
  int32_t active_camera_ = 0;
  CS3dScene* scene_ = nullptr;
  plat::rm3d::Ref<plat::rm3d::Clipper> clipper_;
  plat::rm3d::Ref<plat::rm3d::Device> device_;
  CS3dViewAttributes attributes_;
  plat::rm3d::Ref<plat::rm3d::Surface> primary_;
  plat::rm3d::Ref<plat::rm3d::Surface> offscreen_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};
