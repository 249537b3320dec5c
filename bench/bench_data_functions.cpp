// Data functions: a trace evaluates its function at every frame it draws, so the functions that
// fit the whole curve (the Woltring filter) must answer later evaluations from their tables, and
// the envelope must cost one pass whatever its window. Figures are ns per frame; "ratio" is the
// function's time over the baseline's in the same run:
// - BM_FilterLookup: every frame of a 10,000-frame marker through a filter whose tables are
//   computed, beside the identity reading the same frames;
// - BM_Envelope/h: the envelope of 100,000 samples with a window of h frames each side, beside
//   a running sum over the same samples.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "derived/VDataFunctionEnvelope.h"
#include "derived/VDataFunctionIdentity.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"

namespace {

VRef<VDataTimeVectors> MakeMarker(int frames) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>(frames, 0);
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  for (int f = 0; f < frames; ++f) {
    const double t = f * 0.01;
    series->SetValueAt(f, std::make_unique<VVector>(std::sin(t), std::cos(t), 0.001 * f, metres),
                       nullptr);
  }
  const VDouble period((frames - 1) / 100.0, VUnitManager::Instance().FindUnit("s"));
  const VDouble frame_count(frames - 1);
  series->SetProperty("TimePeriod", "", &period);
  series->SetProperty("FrameRange", "", &frame_count);
  return series;
}

using Clock = std::chrono::steady_clock;

void BM_FilterLookup(benchmark::State& state) {
  bench::SetUpProgram();
  constexpr int kFrames = 10000;
  VRef<VDataTimeVectors> marker = MakeMarker(kFrames);
  VDataFunctionWolteringFilter filter(3, 2, 1, 0, 20.0);
  VDataFunctionIdentity identity;
  filter.Evaluate(*marker, 0, false);  // the fit, once
  double filter_ns = 0, identity_ns = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    double sum = 0;
    for (int f = 0; f < kFrames; ++f) sum += filter.Evaluate(*marker, f, false)->AsDouble();
    benchmark::DoNotOptimize(sum);
    const auto middle = Clock::now();
    double plain = 0;
    for (int f = 0; f < kFrames; ++f) plain += identity.Evaluate(*marker, f, false)->AsVVector().x;
    benchmark::DoNotOptimize(plain);
    const auto end = Clock::now();
    filter_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    identity_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  bench::ReportPerFrame(state, kFrames, filter_ns, identity_ns);
}
BENCHMARK(BM_FilterLookup)->Unit(benchmark::kMillisecond);

void BM_Envelope(benchmark::State& state) {
  constexpr int kSamples = 100000;
  const auto h = static_cast<int32_t>(state.range(0));
  std::vector<double> samples(kSamples);
  for (int i = 0; i < kSamples; ++i) samples[i] = std::sin(0.05 * i) * ((i * 7919) % 101);
  double envelope_ns = 0, sum_ns = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<double> envelope = VDataFunctionEnvelope::Compute(samples, h);
    benchmark::DoNotOptimize(envelope.data());
    const auto middle = Clock::now();
    std::vector<double> running(samples.size());
    double sum = 0;
    for (size_t i = 0; i < samples.size(); ++i) running[i] = sum += std::fabs(samples[i]);
    benchmark::DoNotOptimize(running.data());
    const auto end = Clock::now();
    envelope_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    sum_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  bench::ReportPerFrame(state, kSamples, envelope_ns, sum_ns);
}
BENCHMARK(BM_Envelope)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
