/*
 * Runs a body on a POSIX thread whose state is shared between the Thread object and the thread
 * itself, so either may go first. start creates the thread while holding the state's mutex and
 * then waits until run has published the thread id. run calls the body, abandons the mutexes the
 * thread still owns, marks the state finished, lowers the live count and sets the ended event, in
 * that order. join waits for that event before it reaps the thread, and the destructor reaps a
 * finished thread or detaches a running one. Priorities are translated to and from nice values.
 */
#include "platform/sys/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/LiveCounters.h"
#include "platform/sys/AlternateSignalStack.h"
#include "platform/sys/Event.h"
#include "platform/sys/SyncCore.h"

namespace plat::sys {

namespace {

std::atomic<size_t> g_live_threads{0};

// Exists for its initializer, which registers the counter during static initialization.
// g_live_threads is constant-initialized and therefore ready by then.
[[maybe_unused]] const bool g_counter_registered = [] {
  register_live_counter("threads", [] { return g_live_threads.load(); });
  return true;
}();

constexpr size_t kMinimumStack = 64 * 1024;
constexpr size_t kKernelNameBytes = 15;

// The kernel's name: at most 15 bytes, never ending inside a UTF-8 sequence.
std::string kernel_name(const std::string& name) {
  if (name.size() <= kKernelNameBytes) return name;
  // Longer names are refused by pthread_setname_np, which would leave the thread unnamed. With 14
  // ASCII letters and a two-byte character, byte 15 is a continuation byte, so the cut moves back
  // to 14 and the whole character is dropped.
  size_t cut = kKernelNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

std::optional<int> nice_for(int32_t priority) {
  switch (priority) {
    case kPriorityIdle:
      return 19;
    case kPriorityLowest:
      return 10;
    case kPriorityBelowNormal:
      return 5;
    case kPriorityNormal:
      return 0;
    case kPriorityAboveNormal:
      return -5;
    case kPriorityHighest:
      return -10;
    case kPriorityTimeCritical:
      return -15;
    default:
      return std::nullopt;
  }
}

// Maps any nice value to the nearest level, since a thread may have one that nice_for never gives:
// 7 counts as below normal (5), 8 as lowest (10). The values from nice_for map back to their own
// level.
int32_t priority_for(int nice) {
  if (nice >= 15) return kPriorityIdle;
  if (nice >= 8) return kPriorityLowest;
  if (nice >= 3) return kPriorityBelowNormal;
  if (nice > -3) return kPriorityNormal;
  if (nice > -8) return kPriorityAboveNormal;
  if (nice > -13) return kPriorityHighest;
  return kPriorityTimeCritical;
}

bool apply_priority(pid_t tid, int32_t priority) {
  const std::optional<int> nice = nice_for(priority);
  if (!nice) return false;
  // A refusal (EACCES, EPERM) leaves the thread as it was; see the header.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), *nice);
  return true;
}

std::optional<int32_t> read_priority(pid_t tid) {
  // -1 is also a valid nice value, so only errno tells an error from it, and it has to be cleared
  // first.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice == -1 && errno != 0) return std::nullopt;
  return priority_for(nice);
}

}  // namespace

// Held by the Thread object and by the running thread; the last one to let go frees it. body is
// outside the mutex: start sets it before the thread exists, and from then on only the thread uses
// it.
struct Thread::State {
  explicit State(std::string n) : name(std::move(n)) {}

  const std::string name;
  Event ended{Event::kManualReset, false};
  std::function<void()> body;

  std::mutex mutex;  // guards what follows
  std::condition_variable id_known;
  bool started = false;
  bool joined = false;
  bool finished = false;
  uint32_t tid = 0;
  pthread_t handle{};
};

void* Thread::run(void* argument) noexcept {
  std::shared_ptr<Thread::State> state;
  {
    // Takes over the heap copy that start passed through the void pointer, so it is freed here on
    // the new thread.
    std::unique_ptr<std::shared_ptr<Thread::State>> passed(
        static_cast<std::shared_ptr<Thread::State>*>(argument));
    state = std::move(*passed);
  }
  // Named before start() returns, so that the name is there as soon as anyone can look.
  if (!state->name.empty()) pthread_setname_np(pthread_self(), kernel_name(state->name).c_str());
  {
    // Blocks until start waits on id_known, by which time handle and started are set. The body
    // therefore never runs with those fields unset.
    std::lock_guard lock(state->mutex);
    state->tid = static_cast<uint32_t>(gettid());
    state->id_known.notify_all();
  }
  {
    AlternateSignalStack signal_stack;
    // An exception that leaves the body ends the program through std::terminate and so reaches
    // the crash handler, as any other fault does.
    state->body();
    // Destroys what the body captured while the thread still counts as running and can still
    // release its mutexes itself.
    state->body = nullptr;
  }
  detail::abandon_owned_mutexes();
  {
    std::lock_guard lock(state->mutex);
    // Set before the event, so whoever has seen the thread end will not use its id for priorities
    // any more. The live count also drops first, so it is already lower when join returns.
    state->finished = true;
  }
  g_live_threads.fetch_sub(1);
  state->ended.set();
  return nullptr;
}

Thread::Thread(std::string name) : state_(std::make_shared<State>(std::move(name))) {}

Thread::~Thread() {
  std::lock_guard lock(state_->mutex);
  if (!state_->started || state_->joined) return;
  // The thread does not take this mutex again after setting finished, so joining while holding it
  // cannot deadlock.
  if (state_->finished) {
    pthread_join(state_->handle, nullptr);
  } else {
    pthread_detach(state_->handle);
  }
  state_->joined = true;
}

bool Thread::start(std::function<void()> body, size_t stack_size) {
  // The new thread may destroy this object (a thread that deletes its own owner) before start()
  // returns: from here on only the shared state is touched, never a member of this object.
  const std::shared_ptr<State> state = state_;
  std::unique_lock lock(state->mutex);
  // Must come before body is assigned, because a running thread may be using it.
  if (state->started) return false;
  state->body = std::move(body);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max(stack_size, kMinimumStack);
    // Rounds up to whole pages: with 4096-byte pages, 70000 becomes 18 pages, or 73728 bytes.
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  auto passed = std::make_unique<std::shared_ptr<State>>(state);
  // Counted before the thread can exist, so that its own decrement cannot come first; taken back
  // below if creation fails.
  g_live_threads.fetch_add(1);
  pthread_t handle{};
  const int error = pthread_create(&handle, &attr, run, passed.get());
  pthread_attr_destroy(&attr);
  if (error != 0) {
    g_live_threads.fetch_sub(1);
    state->body = nullptr;
    return false;
  }
  static_cast<void>(passed.release());  // the new thread owns it now
  state->handle = handle;
  state->started = true;
  state->id_known.wait(lock, [&state] { return state->tid != 0; });
  return true;
}

bool Thread::started() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}

bool Thread::join(uint32_t timeout_ms) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->started) return false;
    if (state_->tid == current_id()) return false;
  }
  // Waits without the mutex, which run needs in order to set finished. The event is manual-reset,
  // so later calls also return at once, and joined keeps pthread_join from running twice.
  if (state_->ended.wait(timeout_ms) != WaitStatus::kSignalled) return false;
  std::lock_guard lock(state_->mutex);
  if (!state_->joined) {
    pthread_join(state_->handle, nullptr);
    state_->joined = true;
  }
  return true;
}

bool Thread::set_priority(int32_t priority) {
  std::lock_guard lock(state_->mutex);
  if (!state_->started || !nice_for(priority)) return false;
  // Once the thread has ended its id may belong to another thread: leave it alone.
  if (state_->finished) return true;
  return apply_priority(static_cast<pid_t>(state_->tid), priority);
}

std::optional<int32_t> Thread::priority() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->started || state_->finished) return std::nullopt;
  return read_priority(static_cast<pid_t>(state_->tid));
}

const std::string& Thread::name() const { return state_->name; }

uint32_t Thread::id() const {
  std::lock_guard lock(state_->mutex);
  return state_->tid;
}

// The reference points into the shared state, which is sure to live only as long as this Thread
// does.
const Waitable& Thread::ended() const { return state_->ended; }

uint32_t Thread::current_id() { return static_cast<uint32_t>(gettid()); }

bool Thread::set_current_priority(int32_t priority) { return apply_priority(gettid(), priority); }

int32_t Thread::current_priority() { return read_priority(gettid()).value_or(kPriorityNormal); }

void Thread::sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace plat::sys
