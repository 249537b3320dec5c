#pragma once
// The root object of the retained scene: it makes frames, meshes, materials, lights, devices and
// viewports, and its tick draws every viewport it made into its device. The display stands for
// the screen: it makes the surfaces and clippers that devices draw into and windows show.
//
// Every creation answers null when it fails (through the test seam only: headless nothing runs
// out), and callers carry on without the object.
//
// User-interface thread only, like every object of the scene.

#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/rm3d/Device.h"
#include "platform/rm3d/Frame.h"
#include "platform/rm3d/Light.h"
#include "platform/rm3d/Material.h"
#include "platform/rm3d/MeshBuilder.h"
#include "platform/rm3d/Object.h"
#include "platform/rm3d/Surface.h"
#include "platform/rm3d/Viewport.h"

namespace plat::rm3d {

class Display : public Object {
 public:
  static Ref<Display> create();

  bool set_cooperative_level(uint32_t window) {
    window_ = window;
    return true;
  }
  // The display's own surface; created once, and a second request fails as the display does
  // (already_exists set), after which gdi_surface() gives the same surface.
  Ref<Surface> create_primary_surface(bool* already_exists = nullptr);
  Ref<Surface> gdi_surface();
  Ref<Surface> create_offscreen_surface(Size size);
  static Ref<Clipper> create_clipper();

 protected:
  ~Display() override = default;

 private:
  Display() = default;
  uint32_t window_ = 0;
  Ref<Surface> primary_;
};

class Engine : public Object {
 public:
  static Ref<Engine> create();

  Ref<Frame> create_frame(Frame* parent);
  Ref<MeshBuilder> create_mesh_builder();
  Ref<Material> create_material(float power);
  Ref<Light> create_light_rgb(LightType type, float r, float g, float b);
  Ref<Device> create_device_from_surface(Display* display, Surface* surface);
  Ref<Viewport> create_viewport(Device* device, Frame* camera, Rect area);
  void set_default_texture_colors(uint32_t n) { texture_colors_ = n; }
  void set_default_texture_shades(uint32_t n) { texture_shades_ = n; }
  uint32_t default_texture_colors() const { return texture_colors_; }
  uint32_t default_texture_shades() const { return texture_shades_; }
  // Draws every viewport into its device, in the order they were made.
  bool tick(float elapsed);

 protected:
  ~Engine() override;

 private:
  friend class Viewport;
  Engine() = default;
  std::vector<Viewport*> viewports_;
  uint32_t texture_colors_ = 8;
  uint32_t texture_shades_ = 16;
};

}  // namespace plat::rm3d
