#pragma once
// A drawing device of the retained scene on an off-screen surface: the viewports made on it draw
// into the surface's pixels, hidden surfaces removed through the device's depth buffer. The
// render quality caps what the meshes ask for (a mesh is never drawn better than its device
// allows); shades and dither are kept for callers that read them back and change nothing in the
// picture (the surface always holds 24-bit colour).

#include <cstdint>
#include <vector>

#include "platform/rm3d/MeshBuilder.h"
#include "platform/rm3d/Object.h"
#include "platform/rm3d/Surface.h"

namespace plat::rm3d {

class Device : public Object {
 public:
  explicit Device(Ref<Surface> surface);

  int32_t width() const { return surface_->width(); }
  int32_t height() const { return surface_->height(); }
  Surface* surface() const { return surface_.get(); }

  void set_quality(uint32_t q) { quality_ = q; }
  uint32_t quality() const { return quality_; }
  void set_shades(uint32_t shades) { shades_ = shades; }
  uint32_t shades() const { return shades_; }
  void set_dither(bool on) { dither_ = on; }
  bool dither() const { return dither_; }
  // The window system's paint and activation notices: the picture lives in the surface, so
  // there is nothing to do.
  bool handle_paint() { return true; }
  bool handle_activate(uint32_t) { return true; }

  // Depth per pixel of the last rendering, row by row (smaller is nearer).
  std::vector<float>& depth_buffer() { return depth_; }

 private:
  Ref<Surface> surface_;
  std::vector<float> depth_;
  uint32_t quality_ = quality::kFillSolid | quality::kLightOn | quality::kShadeGouraud;
  uint32_t shades_ = 32;
  bool dither_ = true;
};

}  // namespace plat::rm3d
