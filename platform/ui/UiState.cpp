#include "platform/ui/UiState.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

#include "platform/base/Clock.h"
#include "platform/base/LiveCounters.h"
#include "platform/sys/Thread.h"
#include "platform/ui/Registry.h"
#include "platform/ui/Window.h"

namespace plat::ui::detail {

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: threads may post during exit
  return *r;
}

namespace {

struct QueueHolder {
  std::shared_ptr<ThreadQueue> q;
  ~QueueHolder() {
    if (!q) return;
    // The thread ends: its windows end with it, with their usual messages, since nothing
    // could ever answer them again.
    for (int guard = 0; guard < 64 && !q->top_levels.empty(); ++guard) {
      std::vector<Handle> tops = q->top_levels;
      for (Handle h : tops) destroy_window(h);
    }
    q->graveyard.clear();
    // The thread ends: nobody will answer what was sent to it, so release the senders.
    std::deque<std::shared_ptr<PendingSend>> sent;
    {
      std::lock_guard lock(q->mutex);
      q->closed = true;
      sent.swap(q->sent);
      q->posted.clear();
    }
    for (auto& s : sent) s->done.set();
    {
      Registry& r = registry();
      std::lock_guard lock(r.mutex);
      r.queues.erase(q->thread_id);
    }
    registry().timer_count.fetch_sub(q->timers.size());
    q->timers.clear();
  }
};

thread_local QueueHolder t_holder;

struct Counters {
  Counters() {
    register_live_counter("windows", [] { return window_count_now(); });
    register_live_counter("timers", [] { return registry().timer_count.load(); });
  }
  static size_t window_count_now() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.windows.size();
  }
};
Counters counters;

// A forked child runs on a thread of its own: each fork makes the threads ask for their ids again.
std::atomic<uint32_t> g_forks{0};
[[maybe_unused]] const int g_fork_watch =
    pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1); });

}  // namespace

// Every window call checks the caller's thread: a thread's id stays the same while it runs, so
// each thread asks the system once.
uint32_t current_thread_id() {
  thread_local uint32_t id = 0;
  thread_local uint32_t forks = 0;
  const uint32_t now = g_forks.load(std::memory_order_relaxed);
  if (id == 0 || forks != now) {
    id = sys::Thread::current_id();
    forks = now;
  }
  return id;
}
uint64_t now_ms() { return plat::clock().now_ms(); }

ThreadQueue& queue() {
  if (!t_holder.q) {
    auto q = std::make_shared<ThreadQueue>(current_thread_id());
    Registry& r = registry();
    {
      std::lock_guard lock(r.mutex);
      r.queues[q->thread_id] = q;
    }
    t_holder.q = std::move(q);
  }
  return *t_holder.q;
}

ThreadQueue* queue_if_any() { return t_holder.q.get(); }

std::shared_ptr<ThreadQueue> queue_of_thread(uint32_t thread_id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.queues.find(thread_id);
  return it == r.queues.end() ? nullptr : it->second.lock();
}

std::shared_ptr<WindowData> find_any(Handle h) {
  if (h == kNullHandle) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(h);
  return it == r.windows.end() ? nullptr : it->second;
}

WindowData* find(Handle h) {
  auto w = find_any(h);
  if (!w || w->thread_id != current_thread_id()) return nullptr;
  // The table keeps the window alive until its own thread forgets it, and only this thread
  // does that, so the pointer stays good for the caller's work on this thread.
  return w.get();
}

std::shared_ptr<WindowData> new_window(uint32_t thread_id) {
  auto w = std::make_shared<WindowData>();
  w->thread_id = thread_id;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Handle h = r.next_handle;
  while (h == kNullHandle || r.windows.count(h) != 0) h += 2;
  r.next_handle = h + 2;
  w->handle = h;
  r.windows.emplace(h, w);
  return w;
}

void forget_window(Handle h) {
  std::shared_ptr<WindowData> keep;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(h);
    if (it == r.windows.end()) return;
    keep = std::move(it->second);
    r.windows.erase(it);
  }
  if (ThreadQueue* q = queue_if_any()) q->graveyard.push_back(std::move(keep));
}

void bury_the_dead(ThreadQueue& q) {
  if (q.call_depth == 0 && !q.graveyard.empty()) q.graveyard.clear();
}

LResult call(WindowData& w, uint32_t message, WParam wparam, LParam lparam) {
  // The window may die inside its own procedure; keep the object until the call returns.
  auto keep = find_any(w.handle);
  if (!keep) return 0;
  WindowProc proc = w.proc ? w.proc : &default_window_proc;
  ThreadQueue& q = queue();
  struct Depth {
    ThreadQueue& q;
    explicit Depth(ThreadQueue& queue) : q(queue) { ++q.call_depth; }
    ~Depth() { --q.call_depth; }
  } depth(q);
  return proc(w.handle, message, wparam, lparam);
}

LResult send_local(Handle h, uint32_t message, WParam wparam, LParam lparam) {
  WindowData* w = find(h);
  return w ? call(*w, message, wparam, lparam) : 0;
}

}  // namespace plat::ui::detail
