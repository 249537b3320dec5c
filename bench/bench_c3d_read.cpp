// Reading a large C3D file: a synthetic trial of 200 markers and 16 analogue channels sampled
// 10 times a frame, over 60,000 frames of float data (about 230 MB), written once to a temporary
// file. The reader's speed is reported beside the speed of a streaming read of the same file's
// bytes into one reused buffer, measured in the same run ("ratio": reader speed / raw speed). It
// is measured twice: with a receiver that takes whole frames (aim: 0.9), and with one that takes
// each point and analogue sample by its own callback (aim: 0.6).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/C3DSupport.h"

namespace {

using namespace bench::c3d;

void BM_RawRead(benchmark::State& state) {
  const SyntheticTrial& trial = Trial();
  for (auto _ : state) RawRead(trial.path());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trial.size()));
}

// The reader, with the raw read of the same file timed in each iteration beside it: "ratio" is
// the reader's speed divided by the raw speed in wall-clock time, "cpu_ratio" the same in the
// thread's processor time.
template <typename Receiver>
void BM_C3DRead(benchmark::State& state) {
  const SyntheticTrial& trial = Trial();
  double raw_seconds = 0.0;
  double reader_seconds = 0.0;
  double raw_cpu = 0.0;
  double reader_cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const Timing raw = RawRead(trial.path());
    state.ResumeTiming();
    const Timing reader = ReaderRead<Receiver>(trial.path());
    raw_seconds += raw.wall;
    raw_cpu += raw.cpu;
    reader_seconds += reader.wall;
    reader_cpu += reader.cpu;
  }
  const double megabytes =
      static_cast<double>(trial.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * trial.size()));
  state.counters["reader_MB/s"] = megabytes / reader_seconds;
  state.counters["raw_MB/s"] = megabytes / raw_seconds;
  state.counters["ratio"] = raw_seconds / reader_seconds;
  state.counters["cpu_ratio"] = raw_cpu / reader_cpu;
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_C3DRead<FrameSummingReceiver>)
    ->Name("BM_C3DRead_WholeFrames")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_C3DRead<SummingReceiver>)
    ->Name("BM_C3DRead_PerPointSample")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
