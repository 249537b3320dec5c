// Muscle paths and forces: every frame of a trial the muscles of a model are wrapped over their
// surfaces and their forces solved, so a frame of a 40-muscle model must stay well inside a
// playback tick. Figures are ns per frame of the whole model; "ratio" is the measured time over
// a plain loop in the same run that carries each muscle's two end points with the frame's pose
// and sums the straight distances (the least any path computation must do):
// - BM_MusclePathFrame: 40 muscles, each over a sphere and a cylinder at a turning knee, solved
//   by the path solver;
// - BM_MuscleForceFrame: the Hill force solution of 40 muscles at that frame's lengths.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VMuscleModelHill.h"
#include "subjectmodel/VMusclePathSolver.h"
#include "subjectmodel/VSphere.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMuscles = 40;
constexpr int kFrames = 100;

// One muscle over a sphere and a cylinder at the knee; the shank turns with the frame.
struct Muscle {
  VWrapVector origin;
  VWrapVector insertion;  // in the shank's frame
  VSphere sphere;
  VCylinder cylinder;
  std::vector<VWrapObject*> surfaces;
  std::unique_ptr<VMusclePathSolver> solver;
};

std::vector<std::unique_ptr<Muscle>> MakeModel() {
  const VWrapVector identity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The cylinder's axis along x: its local z is the global x.
  const VWrapVector along_x[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  std::vector<std::unique_ptr<Muscle>> model;
  for (int i = 0; i < kMuscles; ++i) {
    auto m = std::make_unique<Muscle>();
    const double x = 0.004 * (i - kMuscles / 2);
    m->origin = {x, 0.02 + 0.0005 * i, 0.3};
    m->insertion = {x, 0.02, -0.3};
    m->sphere.SetDimensions(0.035, 0, 0);
    m->sphere.SetPose({x, 0.0, 0.08}, identity);
    m->sphere.SetConstraintPoint({x, 1.0, 0.08});
    m->cylinder.SetDimensions(0.04, 0, 0.2);
    m->cylinder.SetPose({0, 0, 0}, along_x);
    m->cylinder.SetConstraintPoint({0, 1.0, 0});
    m->surfaces = {&m->sphere, &m->cylinder};
    m->solver = std::make_unique<VMusclePathSolver>(m->surfaces);
    model.push_back(std::move(m));
  }
  return model;
}

// The shank's turn at a frame: -(0.5 + 0.01 frame) radians about x.
VWrapVector Insertion(const VWrapVector& p, int frame) {
  const double phi = -(0.5 + 0.01 * frame);
  return {p.x, p.y * std::cos(phi) - p.z * std::sin(phi),
          p.y * std::sin(phi) + p.z * std::cos(phi)};
}

double Baseline(const std::vector<std::unique_ptr<Muscle>>& model) {
  double sum = 0;
  for (int f = 0; f < kFrames; ++f)
    for (const auto& m : model) sum += (Insertion(m->insertion, f) - m->origin).Length();
  return sum;
}

void BM_MusclePathFrame(benchmark::State& state) {
  auto model = MakeModel();
  VWrapPath path;
  double measured_ns = 0, baseline_ns = 0;
  size_t points = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    points = 0;
    for (int f = 0; f < kFrames; ++f) {
      for (const auto& m : model) {
        m->solver->Solve(m->origin, Insertion(m->insertion, f), path);
        points += path.size();
      }
    }
    benchmark::DoNotOptimize(points);
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(Baseline(model));
    const auto end = Clock::now();
    measured_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    baseline_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  bench::ReportPerFrame(state, kFrames, measured_ns, baseline_ns);
  // Both surfaces bend every muscle: the contact points of one muscle in one frame.
  state.counters["points_per_muscle"] = static_cast<double>(points) / (kFrames * kMuscles);
}
BENCHMARK(BM_MusclePathFrame)->Unit(benchmark::kMicrosecond);

void BM_MuscleForceFrame(benchmark::State& state) {
  auto model = MakeModel();
  VMuscleModelHill hill;
  const VMuscleParameters p{1000, 100, 520, 5, 10};
  double measured_ns = 0, baseline_ns = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    double total = 0;
    for (int f = 0; f < kFrames; ++f) {
      for (int i = 0; i < kMuscles; ++i) {
        double force = 0;
        hill.ComputeForce(p, 620 + 0.4 * f + i, 40, 1.0, force, false);
        total += force;
      }
    }
    benchmark::DoNotOptimize(total);
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(Baseline(model));
    const auto end = Clock::now();
    measured_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    baseline_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  bench::ReportPerFrame(state, kFrames, measured_ns, baseline_ns);
}
BENCHMARK(BM_MuscleForceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
