// The playback clock's live time, which every view asks for on every redraw while a report
// plays: a million reads of a playing clock inside its range, beside a million reads of the
// millisecond counter with the same arithmetic done by hand in the same iteration. "ratio" is
// clock time over counter time (aim: 3 or less: the clock adds a few comparisons and copies of
// values to one counter read).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "datamodel/VRange.h"
#include "platform/base/Clock.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace {

constexpr int kReads = 1000000;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_CurrentTimeWhilePlaying(benchmark::State& state) {
  resources::install_program_resources();
  VValdrinTimeManager clock;
  // A range far longer than the run, so that every read lies inside it.
  clock.AddTimeAllocation(VRange(0, 1e9, VUnitManager::Instance().FindUnit("s")), nullptr);
  clock.PlayForward();
  const uint32_t anchor = plat::tick_count();
  double clock_seconds = 0;
  double counter_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int i = 0; i < kReads; ++i) {
      const uint32_t elapsed = plat::tick_count() - anchor;
      sum += elapsed * 0.001 * 1.0;
    }
    benchmark::DoNotOptimize(sum);
    counter_seconds += Seconds(std::chrono::steady_clock::now() - start);

    start = std::chrono::steady_clock::now();
    sum = 0;
    for (int i = 0; i < kReads; ++i) sum += clock.GetCurrentTime().GetValue();
    benchmark::DoNotOptimize(sum);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    clock_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["ns_per_read"] =
      clock_seconds * 1e9 / (static_cast<double>(kReads) * static_cast<double>(state.iterations()));
  state.counters["ratio"] = counter_seconds > 0 ? clock_seconds / counter_seconds : 0;
}

}  // namespace

BENCHMARK(BM_CurrentTimeWhilePlaying)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
