#pragma once
// A named thread of the system. It is started once; its body runs on the new thread, and the
// owner decides how the body ends. Destroying a Thread neither waits for the thread nor stops
// it: a thread still running then goes on and frees its own resources when it ends.
//
// Names: the kernel keeps 15 bytes of a thread's name (cut at a character boundary); name()
// keeps it whole. A thread with an empty name is not named and shows the program's name.
//
// Priorities: the numbers the system's callers use (ThreadPriority) become the thread's nice
// value on Linux (idle 19, lowest 10, below normal 5, normal 0, above normal -5, highest -10,
// time critical -15); scheduling stays the ordinary time-sharing kind. Lowering always works.
// Raising needs privileges (CAP_SYS_NICE, or a nice limit that allows it) that a program rarely
// has: without them the kernel refuses, the thread keeps the priority it had, and the call still
// succeeds, because no caller can do anything better than go on. priority() tells what the
// thread really has.
//
// Every thread started here has an alternate signal stack for the crash handler, and the
// mutexes it owns are abandoned before it counts as ended. The live counter "threads" counts
// the threads started here that have not ended.
//
// A Thread object itself belongs to one owner thread; its threads may be waited for from any.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sys/Waitable.h"

namespace plat::sys {

enum ThreadPriority : int32_t {
  kPriorityIdle = -15,
  kPriorityLowest = -2,
  kPriorityBelowNormal = -1,
  kPriorityNormal = 0,
  kPriorityAboveNormal = 1,
  kPriorityHighest = 2,
  kPriorityTimeCritical = 15,
};

class Thread {
 public:
  explicit Thread(std::string name = {});
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the body on a new thread with a stack of at least stack_size bytes (0: the default;
  // at least 64 KiB). Returns once the thread exists and its id is known. False when the thread
  // was started before (nothing happens) or could not be created (the object stays unstarted).
  bool start(std::function<void()> body, size_t stack_size = 0);

  bool started() const;
  // True when the thread ended within the time. False when not started, on time-out, and when
  // called from the thread itself (it would never end while waiting for itself).
  bool join(uint32_t timeout_ms);

  // False when not started or the value is not one of ThreadPriority; true otherwise, also when
  // the kernel refused a raise (see above) or the thread has already ended.
  bool set_priority(int32_t priority);
  // The priority the thread runs with now; nothing when not started or ended.
  std::optional<int32_t> priority() const;

  const std::string& name() const;
  // The kernel's id of the thread, 0 until started.
  uint32_t id() const;
  // Signalled once the thread has ended, for waits on several objects.
  const Waitable& ended() const;

  static uint32_t current_id();
  static bool set_current_priority(int32_t priority);
  static int32_t current_priority();
  // Real time: tests that must not wait use the manual clock instead.
  static void sleep(uint32_t ms);

 private:
  struct State;
  static void* run(void* state) noexcept;

  std::shared_ptr<State> state_;
};

}  // namespace plat::sys
