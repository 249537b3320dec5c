// The cost of the platform's wait objects against the C++ library's own primitives, measured in
// the same run. All wait objects share one lock (so that a wait for several objects acquires them
// in one step); these figures show what that costs an uncontended and a two-thread hand-off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sys/Event.h"
#include "platform/sys/Mutex.h"

namespace {

using plat::sys::Event;
using plat::sys::kInfinite;

// Nanoseconds per lock and unlock of a std::mutex, the baseline of the uncontended figures.
double std_mutex_ns() {
  std::mutex m;
  constexpr int kRounds = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    m.lock();
    m.unlock();
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / kRounds;
}

// Adds "x_std_mutex": the time of one iteration as a multiple of a std::mutex lock and unlock.
void report_ratio(benchmark::State& state, double baseline_ns) {
  state.counters["x_std_mutex"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * baseline_ns * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EventSetAndPoll(benchmark::State& state) {
  const double baseline = std_mutex_ns();
  Event event(Event::kAutoReset, false);
  for (auto _ : state) {
    event.set();
    benchmark::DoNotOptimize(event.wait(0));
  }
  report_ratio(state, baseline);
}
BENCHMARK(BM_EventSetAndPoll);

void BM_MutexLockRelease(benchmark::State& state) {
  const double baseline = std_mutex_ns();
  plat::sys::Mutex mutex;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mutex.lock());
    mutex.release();
  }
  report_ratio(state, baseline);
}
BENCHMARK(BM_MutexLockRelease);

// Two threads hand a turn back and forth: with two automatic-reset events, and with a
// condition variable as the baseline.
void BM_EventPingPong(benchmark::State& state) {
  Event ping(Event::kAutoReset, false), pong(Event::kAutoReset, false),
      stop(Event::kManualReset, false);
  std::thread partner([&] {
    for (;;) {
      const auto r = plat::sys::wait_any({&ping, &stop}, kInfinite);
      if (r.index == 1) return;
      pong.set();
    }
  });
  for (auto _ : state) {
    ping.set();
    pong.wait(kInfinite);
  }
  stop.set();
  partner.join();
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

void BM_Baseline_CondvarPingPong(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;  // 0 idle, 1 ping, 2 pong, 3 stop
  std::thread partner([&] {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn == 1 || turn == 3; });
      if (turn == 3) return;
      turn = 2;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(m);
    turn = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return turn == 2; });
  }
  {
    std::lock_guard lock(m);
    turn = 3;
  }
  cv.notify_all();
  partner.join();
}
BENCHMARK(BM_Baseline_CondvarPingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
