#pragma once
// The base of the worker threads (the command listener's accept task, its receivers, the hardware
// unit's receiver). A subclass puts the thread's work in Run; the owner starts it once with
// Start, and Run's loop ends by itself when the owner tells it to.
//
// Lifetime: Run is a virtual call on the whole object, so the thread must be done with the object
// before any part of it is destroyed. The most derived class's destructor therefore calls Finish
// first (after making a running Run leave its loop): a thread that has not yet begun Run skips
// it, and one in Run is waited for while the object is still whole. A thread may instead destroy
// its own object at the end of Run: nothing touches the object after Run. Destroying a started
// VThread whose thread was not finished is a fault of the subclass: the base still waits for the
// thread, so that it never runs on freed memory, and counts the fault (UnfinishedDestructions),
// but a thread that had not yet called Run may by then find only the base's part.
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
  // How many started VThreads were destroyed with their thread still running and not finished
  // by their subclass (see Lifetime above), since the program began.
  static uint32_t UnfinishedDestructions();
  static bool SetThreadPriority(plat::sys::Thread* handle, int32_t priority);
  static bool SetCurrentThreadPriority(int32_t priority);

 protected:
  // The thread's work; the thread ends when it returns.
  virtual void Run() = 0;
  // Called first by the most derived destructor: from then on the thread never begins Run, and
  // the call returns once a Run already running has returned. Does nothing when never started,
  // when already finished, or on the thread itself (a Run that destroys its own object).
  void Finish();

 private:
  void Procedure();

  std::string name_;
  std::unique_ptr<plat::sys::Thread> handle_;
  // Set by Finish: a thread that has not yet begun Run skips it; one that read it unset is in
  // Run, and Finish's wait covers it.
  std::atomic<bool> finishing_{false};
};
