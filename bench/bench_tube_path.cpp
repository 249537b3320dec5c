// A muscle tube laid along a new path every clock tick: the largest muscle (75 rings of six,
// 444 quads) against a copy of the same vertex and normal bytes measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/S3dSingleton.h"
#include "scene3d/VSnakeShape.h"

namespace {

constexpr int32_t kRings = 75;

std::vector<C3Vector> Path(double phase) {
  std::vector<C3Vector> path;
  for (int32_t i = 0; i < kRings; ++i) {
    const double t = i * 0.01;
    path.emplace_back(0.05 * std::cos(t * 20 + phase), 0.05 * std::sin(t * 20 + phase), t);
  }
  return path;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MuscleSetPath(benchmark::State& state) {
  S3dSingleton::Instance();
  VMuscleShape muscle(0.01, 6 * kRings, 444);
  const std::vector<C3Vector> paths[2] = {Path(0.0), Path(0.5)};
  std::vector<C3Vector> source(2 * 6 * kRings), target(source.size());
  double measured = 0, baseline = 0;
  int flip = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    muscle.SetPath(paths[flip ^= 1]);
    measured += SecondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    std::memcpy(target.data(), source.data(), source.size() * sizeof(C3Vector));
    benchmark::DoNotOptimize(target.data());
    baseline += SecondsSince(t0);
  }
  state.counters["us_per_path"] = measured * 1e6 / static_cast<double>(state.iterations());
  state.counters["memcpy_us"] = baseline * 1e6 / static_cast<double>(state.iterations());
  state.counters["ratio"] = baseline > 0 ? measured / baseline : 0;
}
BENCHMARK(BM_MuscleSetPath);

}  // namespace

BENCHMARK_MAIN();
