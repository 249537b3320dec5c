#pragma once
// The millisecond clock of the system. tick_count() is the 32-bit millisecond counter that
// wraps after about 49.7 days; differences of two readings taken as unsigned 32-bit values stay
// right across the wrap. Tests install a ManualClock so that time moves only when they say.
//
// The current clock is process-wide. Install or remove a clock only while no other thread reads
// it (test set-up and tear-down).

#include <atomic>
#include <cstdint>

namespace plat {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, never going back.
  virtual uint64_t now_ms() const = 0;
  uint32_t tick_count() const { return static_cast<uint32_t>(now_ms()); }
};

// The machine's monotonic clock.
class SystemClock final : public Clock {
 public:
  uint64_t now_ms() const override;
};

// A clock that stands still until advanced.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint64_t start_ms = 0) : now_(start_ms) {}
  uint64_t now_ms() const override { return now_.load(); }
  void advance(uint64_t ms) { now_.fetch_add(ms); }
  void set(uint64_t ms) { now_.store(ms); }

 private:
  std::atomic<uint64_t> now_;
};

// The current clock: the system clock unless a test installed another.
const Clock& clock();
uint32_t tick_count();

// Installs a clock for the lifetime of this object and restores the previous one after.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& c);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace plat
