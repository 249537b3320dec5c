// Time series: sample look-up by time over a 100,000-frame vector series (nearest sample and
// interpolated), beside a plain loop over the same floats; and writing and reading 1,000 marker
// trajectories of 10,000 frames each in memory, beside a memcpy of the written bytes. Figures
// are ns per sample; "ratio" is the series' time over the baseline's in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"

namespace {

// The series under test, the float baseline and the divisor for ns per sample all take their size
// from this, so the two times in "ratio" cover the same number of samples.
constexpr int kFrames = 100000;

// Builds a series whose x grows by 0.001 a frame while y and z stay constant, then gives it the
// time span that look-ups by time rely on. With 100,000 frames, TimePeriod is 1,000 s and
// FrameRange is 99,999, the index of the last frame.
VRef<VDataTimeVectors> MakeSeries(int frames, const std::string& name) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>(frames, 0);
  series->SetName(name);
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  for (int f = 0; f < frames; ++f)
    series->SetValueAt(f, std::make_unique<VVector>(f * 0.001, 0.5, 1.0, metres), nullptr);
  const VDouble period(frames / 100.0, VUnitManager::Instance().FindUnit("s"));
  const VDouble frame_count(frames - 1);
  series->SetProperty("TimePeriod", "", &period);
  series->SetProperty("FrameRange", "", &frame_count);
  return series;
}

// Times the series' look-up of every frame by time, and a plain loop summing the same number of
// float triples.
template <typename Lookup>
void TimeLookup(benchmark::State& state, Lookup lookup) {
  bench::SetUpProgram();
  VRef<VDataTimeVectors> series = MakeSeries(kFrames, "LASI");
  // Holds 300,000 floats, three for each sample, in one contiguous block, so the baseline is a
  // straight walk through memory.
  std::vector<float> plain(static_cast<size_t>(kFrames) * 3, 1.0f);
  // Spreads kFrames look-ups evenly over the length of the series' time range.
  const double step = (series->GetRange().GetMaximum() - series->GetRange().GetMinimum()) / kFrames;
  double series_ns = 0;
  double plain_ns = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double sum = 0;
    // The 0.3 keeps each look-up off an exact multiple of the step. The last one falls at 99,999.3
    // steps, still inside the length of the range.
    for (int i = 0; i < kFrames; ++i) sum += lookup(*series, i * step + step * 0.3);
    // Makes the compiler treat the sum as used; without it the loop could be dropped and the time
    // would mean nothing.
    benchmark::DoNotOptimize(sum);
    auto middle = std::chrono::steady_clock::now();
    float plain_sum = 0;
    for (size_t i = 0; i < plain.size(); i += 3)
      plain_sum += plain[i] + plain[i + 1] + plain[i + 2];
    benchmark::DoNotOptimize(plain_sum);
    auto end = std::chrono::steady_clock::now();
    // Both loops run within one benchmark iteration, so their times are added up by hand; the
    // framework's own time column covers the two together.
    series_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    plain_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  const double samples = static_cast<double>(state.iterations()) * kFrames;
  state.counters["ns_per_sample"] = series_ns / samples;
  state.counters["baseline_ns_per_sample"] = plain_ns / samples;
  state.counters["ratio"] = plain_ns > 0 ? series_ns / plain_ns : 0;
}

void BM_ValueAtTime(benchmark::State& state) {
  // The cast holds because MakeSeries stores only VVector values. A value that is not set adds 0
  // instead of being read.
  TimeLookup(state, [](const VDataTimeVectors& series, double t) {
    const VType& value = series.ValueAtTime(t);
    return value.IsSet() ? static_cast<const VVector&>(value).x : 0.0;
  });
}
BENCHMARK(BM_ValueAtTime)->Unit(benchmark::kMillisecond);

void BM_InterpolatedValueAtTime(benchmark::State& state) {
  TimeLookup(state, [](const VDataTimeVectors& series, double t) {
    const VType& value = series.InterpolatedValueAtTime(t, false);
    return value.IsSet() ? static_cast<const VVector&>(value).x : 0.0;
  });
}
BENCHMARK(BM_InterpolatedValueAtTime)->Unit(benchmark::kMillisecond);

// 1,000 markers x 10,000 frames written to memory and read back, beside a memcpy of the bytes.
void BM_WriteReadMarkers(benchmark::State& state) {
  bench::SetUpProgram();
  constexpr int kMarkers = 1000;
  constexpr int kMarkerFrames = 10000;
  std::vector<VRef<VDataTimeVectors>> markers;
  // The markers are made before the timed loop, so building them is in none of the figures.
  for (int m = 0; m < kMarkers; ++m)
    markers.push_back(MakeSeries(kMarkerFrames, "M" + std::to_string(m)));
  double write_ns = 0;
  double read_ns = 0;
  double copy_ns = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      for (auto& marker : markers) marker->Write(stream);
      // The text of `out` is taken after this flush and after the block has ended the streamer, so
      // no buffered bytes are left behind.
      stream.Flush();
    }
    const std::string bytes = out.str();
    auto written = std::chrono::steady_clock::now();
    {
      std::istringstream in(bytes);
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
      // The markers were written one after another with no count before them, so reading must use
      // the same number and the same order.
      for (int m = 0; m < kMarkers; ++m) {
        VRef<VDataTimeVectors> copy = MakeRef<VDataTimeVectors>();
        copy->Read(stream);
        benchmark::DoNotOptimize(copy->GetValueCount());
      }
    }
    auto read = std::chrono::steady_clock::now();
    std::string copy(bytes.size(), '\0');
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    auto copied = std::chrono::steady_clock::now();
    write_ns += std::chrono::duration<double, std::nano>(written - start).count();
    read_ns += std::chrono::duration<double, std::nano>(read - written).count();
    copy_ns += std::chrono::duration<double, std::nano>(copied - read).count();
  }
  // One iteration counts 1,000 x 10,000 = 10,000,000 samples.
  const double samples = static_cast<double>(state.iterations()) * kMarkers * kMarkerFrames;
  state.counters["write_ns_per_sample"] = write_ns / samples;
  state.counters["read_ns_per_sample"] = read_ns / samples;
  state.counters["memcpy_ns_per_sample"] = copy_ns / samples;
  state.counters["read_ratio"] = copy_ns > 0 ? read_ns / copy_ns : 0;
}
// The single iteration is fixed here, so the framework does not repeat this long pass to reach a
// minimum time.
BENCHMARK(BM_WriteReadMarkers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
