#pragma once
// Time for the message loop in tests. Installed on the user-interface thread with the test's
// manual clock, it lets the loop move time instead of sleeping:
// - advance(ms) steps the clock from one due timer to the next up to the target, handling
//   everything pending at each step, so advancing 60 ms fires a 20 ms timer exactly three
//   times;
// - a loop that would wait for a timer (run(), a modal loop, get_message) jumps the clock to
//   that timer's due time instead, up to jump_limit_ms in all;
// - a loop that would wait with no timer due waits for a real post from another thread, at most
//   stall_ms of real time; then the wait fails (get_message answers -1) instead of hanging.
//
// Without a VirtualTime, a loop under a manual clock does not wait for timers at all: it waits
// only for a post, at most 10 s of real time, and then fails the same way.
//
// One per thread at a time; it belongs to the thread that made it.

#include <cstdint>

namespace plat {
class ManualClock;
}

namespace plat::ui {

class VirtualTime {
 public:
  explicit VirtualTime(ManualClock& clock, uint64_t jump_limit_ms = 600000,
                       uint32_t stall_ms = 10000);
  ~VirtualTime();
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

  void advance(uint64_t ms);
  ManualClock& clock() { return clock_; }

  // Used by the queue while it would wait.
  bool jump_to(uint64_t due_ms);
  uint32_t stall_ms() const { return stall_ms_; }

 private:
  ManualClock& clock_;
  uint64_t jump_budget_ms_;
  uint32_t stall_ms_;
  VirtualTime* previous_;
};

}  // namespace plat::ui
