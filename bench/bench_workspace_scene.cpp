// A workspace frame at playback: 200 markers (VDataTimeVectors of 100 frames) and 20 segments
// under one subject visual over a 10 by 10 tiled floor, moved to the next time by the root's
// time property and rendered through platform/rm3d at 640 x 480 and at 1920 x 1080, beside a
// memset of the same surface timed in the same run. "ms_per_frame" is the aim (within one 20 ms
// playback tick at 640 x 480 on one core); "vs_memset" is a frame over the memset of its pixels.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VRef.h"
#include "datamodel/VVector.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Engine.h"
#include "platform/rm3d/Surface.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/S3dSingleton.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "units/VUnitManager.h"

namespace {

constexpr int kMarkers = 200;
constexpr int kSegments = 20;
constexpr int kFrames = 100;
// Frames per second of the marker series: 100 frames at this rate give a period of 1 s.
constexpr double kRate = 100.0;

// Holds all that one run draws, from the data to the device. The destructor lets go of the visuals
// and the scene's content first; the members then go in reverse order, the device before its
// surface and both before the scene object.
struct Workspace {
  std::vector<VRef<VDataTimeVectors>> markers;
  std::vector<VRef<VDataSingleValue>> segments;
  std::unique_ptr<CS3dScene> scene = std::make_unique<CS3dScene>();
  plat::rm3d::Ref<plat::rm3d::Surface> surface;
  plat::rm3d::Ref<plat::rm3d::Device> device;
  CS3dCamera* camera = nullptr;
  // Created with a reference that belongs to this struct and is given back by the destructor.
  VVisualS3d* root = new VVisualS3d(nullptr, 0);

  Workspace(int width, int height) {
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    VUnit* s = VUnitManager::Instance().FindUnit("s");
    auto* subject = new VVisualS3dSubject("Walk");
    root->AddChild(subject);
    // Gives up the reference from `new`, leaving the parent to keep the child alive. The loops
    // below still use `subject` and count on that; markers and segments are handed over in the
    // same way.
    subject->Release();
    for (int i = 0; i < kMarkers; ++i) {
      VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
      marker->SetName("M" + std::to_string(i));
      const VDouble period(kFrames / kRate, s);
      const VDouble frames(kFrames);
      marker->SetProperty("TimePeriod", "", &period);
      marker->SetProperty("FrameRange", "", &frames);
      // Lays the markers out in 10 rows of 20. Marker 45 is in column 5 of row 2, so it starts at
      // x = 5 * 0.1 - 1.0 = -0.5 and height 2 * 0.18 = 0.36; the integer division in the next line
      // gives the row.
      const double column = (i % 20) * 0.1 - 1.0;
      const double height_m = (i / 20) * 0.18;
      // Each frame moves the marker 0.01 along x and swings it along y by up to 0.3, so successive
      // playback times place it differently.
      for (int f = 0; f < kFrames; ++f) {
        marker->AppendValue(
            std::make_unique<VVector>(column + 0.01 * f, 0.3 * std::sin(0.1 * f), height_m, m),
            nullptr);
      }
      auto* visual = new VVisualS3dMarker(marker.get(), 0);
      subject->AddChild(visual);
      visual->Release();
      markers.push_back(marker);
    }
    for (int i = 0; i < kSegments; ++i) {
      VRef<VDataSingleValue> segment = MakeRef<VDataSingleValue>();
      segment->SetName("S" + std::to_string(i));
      C3Matrix pose(0.3 * i, C3Vector(0.0, 0.0, 1.0));
      // Puts the segments on a grid of five by four at one height. Segment 7 lands at x = 2 * 0.4
      // - 0.8 = 0 and y = 1 * 0.4 - 0.6 = -0.2.
      pose.Translation() = C3Vector((i % 5) * 0.4 - 0.8, (i / 5) * 0.4 - 0.6, 0.9);
      // Only one pose is stored for a segment, so the motion in the playback comes from the
      // markers.
      segment->SetValueAt(0, std::make_unique<VMatrix>(pose, m), nullptr);
      auto* visual = new VVisualS3dSegment(segment.get(), 0, segment->GetName(false));
      subject->AddChild(visual);
      visual->Release();
      segments.push_back(segment);
    }
    auto* floor = new VTiledFloor(0.5, 0.5, 0, 0);
    floor->Resize(10, 10);
    floor->SetPickable(false, -1);
    scene->AddNode(floor);
    root->AttachToScene(scene.get());

    plat::rm3d::Display* display = S3dSingleton::GetDirectDraw();
    plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
    // The device is created on this surface, and the benchmark reads and fills the same surface's
    // bitmap, so no window is involved.
    surface = display->create_offscreen_surface({width, height});
    device = engine->create_device_from_surface(display, surface.get());
    CS3dViewAttributes attributes;
    attributes.device = device.get();
    attributes.scene = scene.get();
    attributes.width = width;
    attributes.height = height;
    camera = new CS3dCamera(attributes);
    scene->AttachNode(camera);
    camera->SetDistance(5.0);
    // Aims at the height of the segments, which lies about midway up the rows of markers (0 to
    // 1.62).
    camera->SetTarget(C3Vector(0.0, 0.0, 0.9));
  }
  ~Workspace() {
    // The visuals' nodes hang in the scene: they go first.
    root->Release();
    scene->Destroy();
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_WorkspacePlaybackFrame(benchmark::State& state) {
  bench::SetUpProgram();
  S3dSingleton::Instance();
  {
    Workspace workspace(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    plat::gfx::Bitmap& bitmap = *workspace.surface->bitmap();
    plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
    double frame_seconds = 0;
    double memset_seconds = 0;
    int byte = 0;
    int frame = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      // The fill value changes with each iteration and stays within 0 to 127: it runs 1, 2, up to
      // 127, then 0 again.
      std::memset(bitmap.data(), ++byte & 0x7F, bitmap.size_in_bytes());
      benchmark::DoNotOptimize(bitmap.data());
      memset_seconds += Seconds(start);
      start = std::chrono::steady_clock::now();
      // The time runs 0, 0.01, up to 0.99 s and then starts again at 0, so it stays inside the
      // markers' period however many iterations are run.
      workspace.root->SetProperty(VVisualS3d::kPropertyTime, VDouble((frame++ % kFrames) / kRate));
      // The property change and this tick are timed together, so a frame's figure covers updating
      // the visuals as well as drawing them.
      engine->tick(1.0f);
      benchmark::DoNotOptimize(bitmap.data());
      frame_seconds += Seconds(start);
    }
    // The frame must show the scene, not only the background.
    int drawn = 0;
    // Looks at every fourth pixel in both directions, 160 x 120 = 19,200 of them at 640 x 480, and
    // takes the top left pixel as the background colour.
    for (int32_t y = 0; y < bitmap.height(); y += 4) {
      for (int32_t x = 0; x < bitmap.width(); x += 4)
        drawn += bitmap.pixel(x, y) != bitmap.pixel(0, 0);
    }
    // With fewer than 50 differing samples the run is reported as an error, so that the time of an
    // empty picture is not taken for a result.
    if (drawn < 50) state.SkipWithError("nothing drawn");
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = frame_seconds / frames * 1e3;
    state.counters["memset_us"] = memset_seconds / frames * 1e6;
    state.counters["vs_memset"] = memset_seconds > 0 ? frame_seconds / memset_seconds : 0;
  }
  // The block above has ended, so the workspace has let go of its visuals, scene, device and
  // surface before the singleton they came from is released.
  S3dSingleton::Release();
}
// The two arguments are the width and height that the benchmark reads as range(0) and range(1).
BENCHMARK(BM_WorkspacePlaybackFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
