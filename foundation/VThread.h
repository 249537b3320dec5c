#pragma once
// The base of the worker threads (the command listener's accept task, its receivers, the hardware
// unit's receiver). A subclass puts the thread's work in Run; the owner starts it once with
// Start, and Run's loop ends by itself when the owner tells it to.
//
// Lifetime: destroying a VThread whose thread still runs waits for the thread to end, so that
// the thread never runs on a freed object. A subclass's own members are destroyed before that
// wait, so a subclass whose Run uses them must make Run end and Join in its own destructor. A
// thread may destroy its own object at the end of Run: nothing touches the object after Run. A
// thread whose object is destroyed before its Run began skips Run.
//
// Priorities are the values of plat::sys::ThreadPriority (platform/sys/Thread.h), which also
// says what a priority means on Linux. A thread with a name carries it for debuggers and tools
// (ps, top, gdb); one with an empty name shows the program's.
//
// The object belongs to its owner's thread; Join and the getters may be called from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/VSyncroniser.h"  // kVInfinite

namespace plat::sys {
class Thread;
}

class VThread {
 public:
  VThread();
  explicit VThread(std::string name);
  virtual ~VThread();
  VThread(const VThread&) = delete;
  VThread& operator=(const VThread&) = delete;

  // Starts Run on a new thread with at least stack_size bytes of stack (0: the default). Does
  // nothing and returns false when already started. False also when the system cannot create the
  // thread; the object then stays unstarted (no handle) and may be started again.
  bool Start(uint32_t stack_size = 0);

  // False when there is no handle or the value is not a priority; true otherwise.
  bool SetPriority(int32_t priority);
  // True when the thread ended within the time; false without a handle, on time-out and when
  // called from the thread itself.
  bool Join(uint32_t milliseconds);

  // The thread's id, 0 until started.
  uint32_t GetId() const;
  // The thread, null until started; its ended() can be waited for with other objects.
  plat::sys::Thread* GetHandle() const;
  const std::string& GetName() const { return name_; }

  // Real time: tests that must not wait use the manual clock instead.
  static void Sleep(uint32_t milliseconds);
  static bool SetThreadPriority(plat::sys::Thread* handle, int32_t priority);
  static bool SetCurrentThreadPriority(int32_t priority);

 protected:
  // The thread's work; the thread ends when it returns.
  virtual void Run() = 0;

 private:
  void Procedure();

  std::string name_;
  std::unique_ptr<plat::sys::Thread> handle_;
  // Set when the object is being destroyed: a thread that has not yet reached Run skips it.
  std::atomic<bool> destroying_{false};
};
