// Expression values: evaluating "DIST(P, Q) * 2 + 1(P)" over the frames of two 100,000-frame
// marker trajectories, beside a plain loop computing the same from the samples; and asking again
// for frames already evaluated, which the chain's per-frame cache answers, beside evaluating
// them. Figures are ns per frame; "ratio" is the expression's time over the baseline's in the
// same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "derived/expr/VEntity.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"

namespace {

// Times a parsed expression chain against plain arithmetic, and a repeated request against the one
// just before it. Both benchmarks build the same subject, turn the same formula into a chain and
// ask that chain for its frames in order. The sample functions feed the trajectories and the plain
// loop alike. Setup stays outside the timed spans, whose nanoseconds are added up over the
// iterations.
constexpr int kFrames = 100000;

// The expression and the plain loop both get their positions from these two functions. At frame
// 1000, P is (1, 0.5, 1) and Q is (0.2, 2, -1), so the distance is sqrt(0.64 + 2.25 + 4), about
// 2.625, and the formula gives about 2 * 2.625 + 1 = 6.25.
C3Vector SampleP(int f) { return C3Vector(f * 0.001, 0.5, 1.0); }
C3Vector SampleQ(int f) { return C3Vector(0.2, f * 0.002, -1.0); }

// A subject folder holding the trajectories P and Q.
VRef<VTreeNode> MakeSubject() {
  VRef<VTreeNode> subject = MakeRef<VTreeNode>("Subject", element_type::kSubjectData);
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  for (const char* name : {"P", "Q"}) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>(kFrames, 0);
    // The formula refers to the series by name, so these must match the P and Q in its text.
    series->SetName(name);
    for (int f = 0; f < kFrames; ++f) {
      const C3Vector sample = name[0] == 'P' ? SampleP(f) : SampleQ(f);
      series->SetValueAt(f, std::make_unique<VVector>(sample, metres), nullptr);
    }
    subject->AddData(series.get());
  }
  return subject;
}

// Parsing works on a local copy, so the caller's text stays as it was. The chain is evaluated
// after FreePrototypes has run, so it must not rely on the prototypes. Callers declare the subject
// before the chain, so the chain is destroyed first.
std::unique_ptr<VEntity> ParseChain(const std::string& text, VTreeNode& subject) {
  std::string rest = text;
  std::unique_ptr<VEntity> chain = VEntity::ParseOperand(rest, &subject);
  VEntity::FreePrototypes();
  return chain;
}

double Elapsed(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::nano>(to - from).count();
}

void BM_EvaluateFrames(benchmark::State& state) {
  bench::SetUpProgram();
  VRef<VTreeNode> subject = MakeSubject();
  std::unique_ptr<VEntity> chain = ParseChain("DIST(P, Q) * 2 + 1(P)", *subject);
  // Flat x, y, z triples filled before timing starts, so the plain loop does no sample generation;
  // frame 2 begins at index 6.
  std::vector<float> p(static_cast<size_t>(kFrames) * 3), q(static_cast<size_t>(kFrames) * 3);
  for (int f = 0; f < kFrames; ++f) {
    const C3Vector a = SampleP(f), b = SampleQ(f);
    for (int i = 0; i < 3; ++i) {
      p[static_cast<size_t>(f) * 3 + i] = static_cast<float>(a[i]);
      q[static_cast<size_t>(f) * 3 + i] = static_cast<float>(b[i]);
    }
  }
  double expression_ns = 0;
  double plain_ns = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int f = 0; f < kFrames; ++f) sum += chain->GetValue(f, 1)->AsDouble();
    benchmark::DoNotOptimize(sum);
    const auto middle = std::chrono::steady_clock::now();
    double plain_sum = 0;
    for (size_t i = 0; i < p.size(); i += 3) {
      const double dx = q[i] - p[i], dy = q[i + 1] - p[i + 1], dz = q[i + 2] - p[i + 2];
      // p[i] is the x of P, the counterpart of 1(P) in the formula.
      plain_sum += std::sqrt(dx * dx + dy * dy + dz * dz) * 2 + p[i];
    }
    benchmark::DoNotOptimize(plain_sum);
    const auto end = std::chrono::steady_clock::now();
    expression_ns += Elapsed(start, middle);
    plain_ns += Elapsed(middle, end);
  }
  bench::ReportPerFrame(state, kFrames, expression_ns, plain_ns);
}
BENCHMARK(BM_EvaluateFrames)->Unit(benchmark::kMillisecond);

// Each frame asked for twice: the second request is answered from the cache.
void BM_CachedFrames(benchmark::State& state) {
  bench::SetUpProgram();
  VRef<VTreeNode> subject = MakeSubject();
  std::unique_ptr<VEntity> chain = ParseChain("DIST(P, Q) * 2 + 1(P)", *subject);
  double first_ns = 0;
  double cached_ns = 0;
  for (auto _ : state) {
    double sum = 0;
    for (int f = 0; f < kFrames; ++f) {
      const auto start = std::chrono::steady_clock::now();
      sum += chain->GetValue(f, 0)->AsDouble();
      const auto middle = std::chrono::steady_clock::now();
      sum += chain->GetValue(f, 0)->AsDouble();
      const auto end = std::chrono::steady_clock::now();
      first_ns += Elapsed(start, middle);
      cached_ns += Elapsed(middle, end);
    }
    benchmark::DoNotOptimize(sum);
  }
  // A frame counts once per iteration although it is asked for twice, because the two requests
  // have separate totals: 3 iterations give 300,000 frames.
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["evaluated_ns_per_frame"] = first_ns / frames;
  state.counters["cached_ns_per_frame"] = cached_ns / frames;
  state.counters["ratio"] = first_ns > 0 ? cached_ns / first_ns : 0;
}
BENCHMARK(BM_CachedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
