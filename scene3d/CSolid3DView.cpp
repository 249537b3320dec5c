/*
 * Builds a view's drawing objects in a fixed order, renders into an off-screen surface and copies
 * the result to the screen. The surfaces come first, then the clipper set on the primary one, then
 * the device made on the off-screen one, and cameras are created on that device. OnSize takes the
 * surfaces, clipper and device down and builds them again at a new size. Present renders a new
 * picture, whereas a paint message shows the one already there. The camera array keeps its used
 * slots packed at the front.
 */
#include "scene3d/CSolid3DView.h"

#include <algorithm>
#include <new>

#include "platform/fw/Document.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/rm3d/Engine.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPrimitive.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/CSolid3DDoc.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

FW_DEFINE_CREATABLE(CSolid3DView, plat::fw::View);

namespace {
// The display's colour depth: every surface of the platform holds 32-bit pixels.
constexpr int kBitsPerPixel = 32;
}  // namespace

CSolid3DView::CSolid3DView() = default;

CSolid3DView::~CSolid3DView() {
  // Cameras go first because they were made on the device. After a destroy message both calls find
  // nothing left and do nothing.
  DeleteCameras();
  ReleasePlatform();
}

int32_t CSolid3DView::OffscreenWidth(int32_t width) {
  // Doubles from 16 until the width fits: 0 gives 16, 100 gives 128, 128 stays 128. The stop at
  // 2^30 keeps the doubling from overflowing 32 bits.
  int32_t w = 16;
  while (w < width && w < (1 << 30)) w *= 2;
  return w;
}

CS3dScene* CSolid3DView::GetScene() {
  auto* doc = dynamic_cast<CSolid3DDoc*>(document());
  scene_ = doc ? doc->GetScene() : nullptr;
  return scene_;
}

void CSolid3DView::on_initial_update() {
  GetScene();
  // A starting size of 100 by 100 until a size message brings another. The device has to be made
  // here, since OnSize returns at once without one and so cannot build the first.
  CreateSurfaces(100, 100);
  CreateClipper();
  CreateDevice();
  SetDeviceQuality();
}

bool CSolid3DView::CreateSurfaces(int32_t width, int32_t height) {
  plat::rm3d::Display* display = S3dSingleton::GetDirectDraw();
  if (!display || width <= 0 || height <= 0) return false;
  // The view's own size is kept, not the raised width: a view 100 wide has a surface 128 wide, and
  // Present and the paint message copy 100 columns of it.
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  display->set_cooperative_level(handle());
  bool exists = false;
  primary_ = display->create_primary_surface(&exists);
  if (exists) primary_ = display->gdi_surface();
  offscreen_ = display->create_offscreen_surface({OffscreenWidth(width), height});
  // True does not promise both surfaces: either may be null, so later steps test the one they
  // need.
  return true;
}

bool CSolid3DView::CreateClipper() {
  clipper_ = plat::rm3d::Display::create_clipper();
  if (!clipper_) return false;
  clipper_->set_window(handle());
  return primary_ && primary_->set_clipper(clipper_.get());
}

bool CSolid3DView::CreateDevice() {
  plat::rm3d::Display* display = S3dSingleton::GetDirectDraw();
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  if (!display || !engine || !offscreen_) return false;
  device_ = engine->create_device_from_surface(display, offscreen_.get());
  return static_cast<bool>(device_);
}

void CSolid3DView::SetDeviceQuality() {
  if (!device_) return;
  device_->set_quality(137);
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  // The depth is the constant 32, so case 32 runs: 256 shades, 64 texture colours, 256 texture
  // shades, dithering on. The texture defaults are set on the engine, which the views share, not
  // on this device.
  switch (kBitsPerPixel) {
    case 8:
      device_->set_dither(false);
      break;
    case 16:
      device_->set_shades(32);
      if (engine) engine->set_default_texture_colors(64);
      if (engine) engine->set_default_texture_shades(32);
      device_->set_dither(true);
      break;
    case 24:
    case 32:
      device_->set_shades(256);
      if (engine) engine->set_default_texture_colors(64);
      if (engine) engine->set_default_texture_shades(256);
      device_->set_dither(true);
      break;
    default:
      break;
  }
}

void CSolid3DView::ReleasePlatform() {
  device_.reset();
  clipper_.reset();
  primary_.reset();
  offscreen_.reset();
}

void CSolid3DView::DeleteCameras() {
  for (int32_t i = 0; i < camera_count_; ++i) {
    delete cameras_[static_cast<size_t>(i)];
    cameras_[static_cast<size_t>(i)] = nullptr;
  }
  camera_count_ = 0;
}

void CSolid3DView::OnSize(uint32_t, int32_t cx, int32_t cy) {
  // A size of zero, as a minimised window reports, keeps the surfaces and the device as they are.
  if (!device_ || cx <= 0 || cy <= 0) return;
  // Read before the release, because these settings end with the old device and have to be set
  // again on the new one.
  const bool dither = device_->dither();
  const uint32_t quality = device_->quality();
  const uint32_t shades = device_->shades();
  ReleasePlatform();
  CreateSurfaces(cx, cy);
  CreateClipper();
  if (!CreateDevice()) return;
  device_->set_dither(dither);
  device_->set_quality(quality);
  device_->set_shades(shades);
}

void CSolid3DView::Resize(uint32_t type, int32_t width, int32_t height) {
  if (camera_count_ == 0) {
    OnSize(type, width, height);
    return;
  }
  // The state is copied out first because this camera is deleted and another made on the new
  // device. A pointer to the first camera taken before Resize is dead afterwards and must be
  // fetched again.
  const CS3dCameraState state = cameras_[0]->GetState();
  RemoveCamera(cameras_[0]);
  OnSize(type, width, height);
  std::unique_ptr<CS3dCamera> camera = CreateCamera(0, 0, width, height);
  if (!camera) return;
  CS3dCamera* placed = camera.get();
  if (AddCamera(camera)) placed->SetState(state);
}

std::unique_ptr<CS3dCamera> CSolid3DView::CreateCamera(int32_t x, int32_t y, int32_t width,
                                                       int32_t height) {
  attributes_.device = device_.get();
  attributes_.scene = GetScene();
  attributes_.x = x;
  attributes_.y = y;
  attributes_.width = width == 0 && device_ ? device_->width() : width;
  attributes_.height = height == 0 && device_ ? device_->height() : height;
  std::unique_ptr<CS3dCamera> camera(new (std::nothrow) CS3dCamera(attributes_));
  if (!camera) S3dReportOutOfMemory("CSolid3DView::CreateCamera()");
  return camera;
}

bool CSolid3DView::AddCamera(std::unique_ptr<CS3dCamera>& camera) {
  // Both refusals come before release(), so on false the caller's pointer still owns the camera.
  if (!camera || camera_count_ >= kMaxCameras) return false;
  CS3dCamera* added = camera.release();
  cameras_[static_cast<size_t>(camera_count_++)] = added;
  if (CS3dScene* scene = GetScene()) scene->AttachNode(added);
  return true;
}

bool CSolid3DView::RemoveCamera(CS3dCamera* camera) {
  auto end = cameras_.begin() + camera_count_;
  auto it = std::find(cameras_.begin(), end, camera);
  if (!camera || it == end) return false;
  // Closes the gap so the used slots stay packed: removing B from A, B, C leaves A, C and an empty
  // slot.
  std::move(it + 1, end, it);
  cameras_[static_cast<size_t>(--camera_count_)] = nullptr;
  // Deleting a node takes it out of the scene's tree first.
  delete camera;
  return true;
}

CS3dCamera* CSolid3DView::GetCamera(int32_t index) const {
  if (index < 0 || index >= camera_count_) return nullptr;
  return cameras_[static_cast<size_t>(index)];
}

std::unique_ptr<CS3dObjectList> CSolid3DView::Pick(plat::Point point) {
  std::unique_ptr<CS3dObjectList> list(new (std::nothrow) CS3dObjectList());
  if (!list) {
    S3dReportOutOfMemory("CSolid3DView::Pick()");
    return nullptr;
  }
  list->Clear();
  // SetActiveCamera stores its index unchecked; one outside the used slots comes back as null here
  // and picks nothing.
  CS3dCamera* camera = GetCamera(active_camera_);
  const bool picked = camera && camera->Pick(point.x, point.y, *list);
  CS3dScene* scene = picked ? GetScene() : nullptr;
  if (!scene || scene->CollectPicks(*list) == 0) {
    list->FreeAll();
    return nullptr;
  }
  return list;
}

plat::HResult CSolid3DView::Present() {
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  if (GetScene() && engine) engine->tick(1.0f);
  for (plat::rm3d::Surface* s : {primary_.get(), offscreen_.get()}) {
    if (s && s->is_lost()) s->restore();
  }
  if (!primary_ || !offscreen_) return plat::kFail;
  DrawOverPicture();
  const plat::Rect source{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
  const plat::Rect client = client_rect();
  // The primary surface is addressed in screen coordinates, so the window's corner is converted: a
  // client area 300 by 200 at (50, 40) is filled from (50, 40) to (350, 240).
  const plat::Point origin = plat::ui::client_to_screen(handle(), {0, 0});
  const plat::Rect destination = plat::Rect::from_origin(origin, client.size());
  if (!primary_->set_clipper(clipper_.get())) return plat::kFail;
  if (!primary_->blt(destination, *offscreen_, source)) {
    // A failed copy rebuilds the surfaces, the device and the first camera at the client size, but
    // this picture is not shown; it takes another Present. The call is virtual, so a deriving
    // view's Resize runs too.
    Resize(0, client.width(), client.height());
    return plat::kFail;
  }
  return plat::kOk;
}

int32_t CSolid3DView::SetBackgroundColour(uint32_t colour) {
  CS3dScene* scene = GetScene();
  // S3dPackColour swaps the ends of the colour reference: red goes in as 0x0000FF and comes out as
  // 0xFFFF0000.
  if (scene && scene->GetRoot() && scene->GetRoot()->GetFrame())
    scene->GetRoot()->GetFrame()->set_scene_background(S3dPackColour(colour));
  return 0;
}

plat::ui::LResult CSolid3DView::window_proc(uint32_t message, plat::ui::WParam wparam,
                                            plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kCreate:
      return plat::fw::View::window_proc(message, wparam, lparam) == -1 ? -1 : 0;
    case msg::kDestroy:
      DeleteCameras();
      ReleasePlatform();
      return plat::fw::View::window_proc(message, wparam, lparam);
    case msg::kActivate:
      if (device_) device_->handle_activate(static_cast<uint32_t>(wparam));
      return plat::fw::View::window_proc(message, wparam, lparam);
    case msg::kPaint: {
      // begin_paint and end_paint stay paired even when nothing is drawn, or the window would keep
      // asking to be painted.
      plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
      // The device shows its last picture again.
      if (ps.dc && device_ && offscreen_ && device_->handle_paint()) {
        ps.dc->bit_blt({0, 0}, {static_cast<int32_t>(width_), static_cast<int32_t>(height_)},
                       *offscreen_->bitmap(), {0, 0}, plat::gfx::rop::SrcCopy);
      }
      plat::ui::end_paint(handle(), ps);
      return 0;
    }
    case msg::kSize: {
      const plat::ui::LResult r = plat::fw::View::window_proc(message, wparam, lparam);
      OnSize(static_cast<uint32_t>(wparam), plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      return r;
    }
    case msg::kEraseBkgnd: {
      plat::gfx::DeviceContext* dc = reinterpret_cast<plat::gfx::DeviceContext*>(wparam);
      if (dc) dc->fill_rect(client_rect(), plat::gfx::Brush::solid(0x000000));
      return 1;
    }
    default:
      return plat::fw::View::window_proc(message, wparam, lparam);
  }
}
