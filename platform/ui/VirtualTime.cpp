/*
 * Moves a manual clock forward for a thread's message loop, which finds this object through a
 * pointer in its queue. advance() pumps the loop itself and steps from timer to timer, while a
 * waiting loop calls jump_to(). The destructor puts back the pointer the constructor found.
 */
#include "platform/ui/VirtualTime.h"

#include "platform/base/Clock.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiState.h"

namespace plat::ui {

VirtualTime::VirtualTime(ManualClock& clock, uint64_t jump_limit_ms, uint32_t stall_ms)
    : clock_(clock), jump_budget_ms_(jump_limit_ms), stall_ms_(stall_ms) {
  detail::ThreadQueue& q = detail::queue();
  previous_ = q.virtual_time;
  q.virtual_time = this;
}

VirtualTime::~VirtualTime() { detail::queue().virtual_time = previous_; }

void VirtualTime::advance(uint64_t ms) {
  detail::ThreadQueue& q = detail::queue();
  uint64_t target = clock_.now_ms() + ms;
  for (;;) {
    pump_pending();
    uint64_t due = 0;
    if (!detail::next_timer_due(q, &due) || due > target) break;
    if (due <= clock_.now_ms()) break;  // due yet not taken: nothing more can happen now
    clock_.set(due);
  }
  if (clock_.now_ms() < target) clock_.set(target);
  pump_pending();
}

bool VirtualTime::jump_to(uint64_t due_ms) {
  uint64_t now = clock_.now_ms();
  if (due_ms <= now) return true;
  uint64_t step = due_ms - now;
  // A refused jump changes nothing: with 100 ms left, a step of 150 fails, yet a later step of 80
  // still passes.
  if (step > jump_budget_ms_) return false;
  jump_budget_ms_ -= step;
  clock_.set(due_ms);
  return true;
}

}  // namespace plat::ui
