// Drawing the 3-D workspace: a view of a lit, smoothly shaded body of 10,000 triangles (a sphere
// of 50 rings by 100 segments filling most of the view, cut by the top and bottom edges), drawn by
// the retained scene's software renderer, beside a memset of the same surface timed in the same
// run. At 1920 x 1080 (a full-screen pane) "ms_per_frame" is the aim (within 20 ms on one core);
// 640 x 480 is the small pane. "vs_memset" is a frame over the memset of its pixels.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Engine.h"

namespace {

using namespace plat::rm3d;

constexpr int kRings = 50;
constexpr int kSegments = 100;  // 2 triangles each: 10,000 triangles

struct Scene {
  int width, height;
  Ref<Engine> engine = Engine::create();
  Ref<Display> display = Display::create();
  Ref<Surface> surface = display->create_offscreen_surface({width, height});
  Ref<Device> device = engine->create_device_from_surface(display.get(), surface.get());
  Ref<Frame> root = engine->create_frame(nullptr);
  Ref<Frame> camera = engine->create_frame(root.get());
  Ref<Viewport> viewport =
      engine->create_viewport(device.get(), camera.get(), {0, 0, width, height});
  Ref<Frame> body = engine->create_frame(root.get());
  Ref<Frame> lamp = engine->create_frame(root.get());
  Ref<MeshBuilder> mesh = engine->create_mesh_builder();
  Ref<Light> sun = engine->create_light_rgb(LightType::kDirectional, 0.8f, 0.8f, 0.8f);
  Ref<Light> ambient = engine->create_light_rgb(LightType::kAmbient, 0.2f, 0.2f, 0.2f);

  Scene(int w, int h) : width(w), height(h) {
    viewport->set_front(1.0f);
    viewport->set_back(100.0f);
    viewport->set_field(0.5f);
    constexpr float kRadius = 1.0f;
    auto vertex = [](int ring, int segment) {
      const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / kRings;
      const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(segment) / kSegments;
      return Vec3{std::sin(theta) * std::cos(phi), std::cos(theta),
                  std::sin(theta) * std::sin(phi)};
    };
    for (int r = 0; r <= kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const Vec3 n = vertex(r, s);
        mesh->add_vertex({n.x * kRadius, n.y * kRadius, n.z * kRadius});
        mesh->add_normal(n);
      }
    }
    auto index = [](int r, int s) { return r * kSegments + s % kSegments; };
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        // Clockwise seen from outside: the lit side faces the viewer.
        const int quad[2][3] = {{index(r, s), index(r + 1, s + 1), index(r + 1, s)},
                                {index(r, s), index(r, s + 1), index(r + 1, s + 1)}};
        for (const auto& corners : quad) {
          Ref<Face> face = mesh->create_face();
          for (int c : corners) face->add_vertex_and_normal_indexed(c, c);
        }
      }
    }
    mesh->set_color(0xFFC08040u);
    mesh->set_quality(quality::kFillSolid | quality::kLightOn | quality::kShadeGouraud);
    body->add_visual(mesh.get());
    Matrix4 ahead;
    ahead.m[3][2] = 4.5f;
    body->set_transform(ahead);
    lamp->add_light(sun.get());
    lamp->add_light(ambient.get());
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_WorkspaceFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (scene.mesh->face_count() != 2 * kRings * kSegments) state.SkipWithError("mesh not built");
  plat::gfx::Bitmap& bitmap = *scene.surface->bitmap();
  double frame_seconds = 0, memset_seconds = 0;
  int byte = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::memset(bitmap.data(), ++byte & 0x7F, bitmap.size_in_bytes());
    benchmark::DoNotOptimize(bitmap.data());
    memset_seconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    scene.viewport->render();
    benchmark::DoNotOptimize(bitmap.data());
    frame_seconds += Seconds(start);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = frame_seconds / frames * 1e3;
  state.counters["memset_us"] = memset_seconds / frames * 1e6;
  state.counters["vs_memset"] = frame_seconds / memset_seconds;
}
BENCHMARK(BM_WorkspaceFrame)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({640, 480})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
