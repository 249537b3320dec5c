/*
 * Factories for a retained 3D scene and its display surfaces, plus the tick that draws it. Most
 * factories first ask the failure seam whether to fail and then return null, so callers must check
 * each result. Engine and viewports point at each other without owning: a viewport enters the
 * engine's list on creation, tick renders from that list, and whichever of the two dies first
 * clears the other's link.
 */
#include "platform/rm3d/Engine.h"

#include <algorithm>

#include "platform/rm3d/FailureSeam.h"

namespace plat::rm3d {

Ref<Display> Display::create() {
  if (seam::should_fail(Call::kCreateDisplay)) return nullptr;
  return Ref<Display>::adopt(new Display());
}

Ref<Surface> Display::create_primary_surface(bool* already_exists) {
  if (already_exists) *already_exists = false;
  // One primary surface per display: a second request gets null with the flag set, not the
  // existing surface. A surface made earlier by gdi_surface() counts too.
  if (primary_) {
    if (already_exists) *already_exists = true;
    return nullptr;
  }
  primary_ = Surface::make_primary();
  return primary_;
}

Ref<Surface> Display::gdi_surface() {
  if (!primary_) primary_ = Surface::make_primary();
  return primary_;
}

Ref<Surface> Display::create_offscreen_surface(Size size) { return Surface::make_offscreen(size); }

Ref<Clipper> Display::create_clipper() {
  if (seam::should_fail(Call::kCreateClipper)) return nullptr;
  return make_ref<Clipper>();
}

Ref<Engine> Engine::create() {
  if (seam::should_fail(Call::kCreateEngine)) return nullptr;
  return Ref<Engine>::adopt(new Engine());
}

Engine::~Engine() {
  // Viewports may outlive the engine; without this their destructors would reach into a destroyed
  // list.
  for (Viewport* v : viewports_) v->engine_ = nullptr;
}

Ref<Frame> Engine::create_frame(Frame* parent) {
  if (seam::should_fail(Call::kCreateFrame)) return nullptr;
  Ref<Frame> frame = make_ref<Frame>();
  if (parent) parent->add_child(frame.get());
  return frame;
}

Ref<MeshBuilder> Engine::create_mesh_builder() {
  if (seam::should_fail(Call::kCreateMeshBuilder)) return nullptr;
  return make_ref<MeshBuilder>();
}

Ref<Material> Engine::create_material(float power) {
  if (seam::should_fail(Call::kCreateMaterial)) return nullptr;
  return make_ref<Material>(power);
}

Ref<Light> Engine::create_light_rgb(LightType type, float r, float g, float b) {
  if (seam::should_fail(Call::kCreateLight)) return nullptr;
  return make_ref<Light>(type, ColorF{r, g, b});
}

Ref<Device> Engine::create_device_from_surface(Display* display, Surface* surface) {
  if (seam::should_fail(Call::kCreateDevice) || !display || !surface || !surface->bitmap())
    return nullptr;
  return make_ref<Device>(Ref<Surface>(surface));
}

Ref<Viewport> Engine::create_viewport(Device* device, Frame* camera, Rect area) {
  if (seam::should_fail(Call::kCreateViewport) || !device || !camera || area.width() <= 0 ||
      area.height() <= 0)
    return nullptr;
  Ref<Viewport> v = make_ref<Viewport>(this, Ref<Device>(device), Ref<Frame>(camera), area);
  // The list holds a bare pointer, so the caller's reference keeps the viewport alive.
  viewports_.push_back(v.get());
  return v;
}

bool Engine::tick(float) {
  // A viewport released while drawing is not possible: rendering calls nothing outside.
  for (Viewport* v : viewports_) v->render();
  return true;
}

Viewport::Viewport(Engine* engine, Ref<Device> device, Ref<Frame> camera, Rect area)
    : engine_(engine), device_(std::move(device)), camera_(std::move(camera)), area_(area) {}

Viewport::~Viewport() {
  if (!engine_) return;
  auto& list = engine_->viewports_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Viewport::set_field(float f) {
  // Written as a negated comparison so that NaN is refused along with zero and negatives; the old
  // field then stays.
  if (!(f > 0.0f) || !std::isfinite(f)) return false;
  field_ = f;
  return true;
}

bool PickedArray::get_pick(int32_t index, Pick& pick) const {
  // With three picks, indices 0 to 2 are valid; on 3 or -1 the caller's pick is left untouched.
  if (index < 0 || index >= size()) return false;
  pick = picks_[static_cast<size_t>(index)];
  return true;
}

Device::Device(Ref<Surface> surface) : surface_(std::move(surface)) {}

}  // namespace plat::rm3d
