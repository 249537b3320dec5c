/*
 * Reads time through one atomic pointer to the current clock, which starts at the system clock and
 * which a ScopedClock swaps for its lifetime.
 */
#include "platform/base/Clock.h"

#include <time.h>

namespace plat {

namespace {
const SystemClock g_system_clock;
std::atomic<const Clock*> g_clock{&g_system_clock};
}  // namespace

uint64_t SystemClock::now_ms() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

const Clock& clock() { return *g_clock.load(); }
uint32_t tick_count() { return clock().tick_count(); }

// Nested scopes must end in reverse order, as each puts back the clock it found.
ScopedClock::ScopedClock(const Clock& c) : previous_(g_clock.exchange(&c)) {}
ScopedClock::~ScopedClock() { g_clock.store(previous_); }

}  // namespace plat
