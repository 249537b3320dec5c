/*
 * Keeps a thread's timers in an unsorted table in its ThreadQueue, used without a lock because the
 * owning thread alone touches it. set_timer adds or resets an entry, next_timer_due finds the
 * earliest due time, take_due_timer turns the longest overdue entry into a kTimer message, and
 * dispatch_timer runs its callback. The registry's atomic count spans all threads, so code that
 * adds or removes entries must adjust it as well.
 */
#include "platform/ui/Timer.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/ui/Registry.h"
#include "platform/ui/UiState.h"

namespace plat::ui {

namespace {
constexpr uint32_t kMinimumPeriod = 10;
constexpr uint32_t kMaximumPeriod = 0x7FFFFFFF;
}  // namespace

namespace detail {

void release_timers_of(ThreadQueue& q, Handle h) {
  size_t before = q.timers.size();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [h](const TimerEntry& t) { return t.window == h; }),
                 q.timers.end());
  registry().timer_count.fetch_sub(before - q.timers.size());
}

bool next_timer_due(ThreadQueue& q, uint64_t* due) {
  if (q.timers.empty()) return false;
  uint64_t best = q.timers.front().due;
  for (const TimerEntry& t : q.timers) best = std::min(best, t.due);
  *due = best;
  return true;
}

bool take_due_timer(ThreadQueue& q, Handle filter, Message& out, bool remove) {
  uint64_t now = now_ms();
  TimerEntry* best = nullptr;
  for (TimerEntry& t : q.timers) {
    if (t.due > now) continue;
    if (filter != kNullHandle && !matches_filter(t.window, filter)) continue;
    // On equal due times the entry earlier in the table wins.
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  out = Message{best->window, msg::kTimer, best->id, 0, static_cast<uint32_t>(now), q.cursor_pos};
  // Without remove the entry stays due, so a later call can report it again.
  if (remove) {
    // One message however late the loop is; the next one a period after this due time, or
    // after now when the loop fell a whole period behind.
    uint64_t next = best->due + best->period;
    // With due 100 and period 50, taking it at 120 sets 150; at 170, 150 has passed, so 220 is
    // set.
    best->due = next > now ? next : now + best->period;
  }
  return true;
}

bool dispatch_timer(ThreadQueue& q, const Message& m) {
  // The callback comes from the timer table, never from the message, so a posted kTimer cannot
  // make the loop call an address it carries.
  for (const TimerEntry& t : q.timers) {
    if (t.window == m.window && t.id == m.wparam) {
      if (!t.callback) return false;
      // Copied first, since the callback may set or kill timers and so move or erase the entry t
      // refers to; for the same reason the loop ends after the call.
      TimerProc callback = t.callback;
      callback(m.window, msg::kTimer, m.wparam, m.time);
      return true;
    }
  }
  // A windowless message whose timer is gone counts as handled, as there is no window procedure to
  // pass it to.
  return m.window == kNullHandle;
}

}  // namespace detail

uintptr_t set_timer(Handle window, uintptr_t id, uint32_t period_ms, TimerProc callback) {
  detail::ThreadQueue& q = detail::queue();
  if (window != kNullHandle && !detail::find(window)) return 0;
  if (window == kNullHandle && !callback) return 0;
  uint32_t period = std::clamp(period_ms, kMinimumPeriod, kMaximumPeriod);
  if (window == kNullHandle) {
    bool known = std::any_of(q.timers.begin(), q.timers.end(), [id](const detail::TimerEntry& t) {
      return t.window == kNullHandle && t.id == id;
    });
    // A known windowless id resets its timer; any other id is replaced by the thread's next
    // number.
    if (id == 0 || !known) id = ++q.next_thread_timer;
  }
  uint64_t due = detail::now_ms() + period;
  for (detail::TimerEntry& t : q.timers) {
    if (t.window == window && t.id == id) {
      t.period = period;
      t.due = due;
      t.callback = callback;
      // Zero means failure to the caller, so a window's timer 0 reports 1 while its entry and
      // messages keep id 0.
      return id == 0 ? 1 : id;
    }
  }
  q.timers.push_back({window, id, period, due, callback});
  detail::registry().timer_count.fetch_add(1);
  return id == 0 ? 1 : id;
}

bool kill_timer(Handle window, uintptr_t id) {
  detail::ThreadQueue& q = detail::queue();
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const detail::TimerEntry& t) {
    return t.window == window && t.id == id;
  });
  if (it == q.timers.end()) return false;
  q.timers.erase(it);
  detail::registry().timer_count.fetch_sub(1);
  return true;
}

size_t timer_count() { return detail::registry().timer_count.load(); }

}  // namespace plat::ui
