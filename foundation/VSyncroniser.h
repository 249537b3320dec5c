#pragma once
// The base of the lock and signal objects that own a wait handle (events, mutexes, semaphores),
// and the waits on several of them at once.
//
// A syncroniser without a handle (default-constructed, or one whose creation failed) fails every
// operation. Copying gives a second handle to the same object: setting an event through one copy
// releases a wait on the other. Any thread may use a syncroniser.
//
// Names are shared within this process only (see platform/sys/Waitable.h): creating an object
// with the name of a live one of the same kind opens that one.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace plat::sys {
class Waitable;
class Event;
class Mutex;
class Semaphore;
}  // namespace plat::sys

// Waits without a time limit.
inline constexpr uint32_t kVInfinite = 0xFFFFFFFFu;

class VSyncroniser {
 public:
  VSyncroniser();
  VSyncroniser(const VSyncroniser& other);
  VSyncroniser& operator=(const VSyncroniser& other);
  virtual ~VSyncroniser();

  // True when the object was signalled within the time and the wait acquired it cleanly; false
  // on time-out, on an abandoned mutex and when there is no handle.
  bool Wait(uint32_t milliseconds);

  // The wait handle, null when there is none.
  const plat::sys::Waitable* GetHandle() const;

 protected:
  void Adopt(plat::sys::Event&& event);
  void Adopt(plat::sys::Mutex&& mutex);
  void Adopt(plat::sys::Semaphore&& semaphore);

  // The handle as its kind; null when there is none or it is of another kind.
  plat::sys::Event* EventHandle();
  plat::sys::Mutex* MutexHandle();
  plat::sys::Semaphore* SemaphoreHandle();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// Waits until any one of the objects is signalled and acquires it. raw_result receives the
// wait's number: the object's index, 0x80 + index for an abandoned mutex, 0x102 on time-out and
// 0xFFFFFFFF on failure. True only when an object was signalled and acquired cleanly: false on
// time-out, on an abandoned mutex and on failure (an empty list, a null entry or an object
// without a handle).
bool VWaitForAny(std::span<VSyncroniser* const> objects, uint32_t milliseconds,
                 uint32_t& raw_result);
bool VWaitForAny(std::initializer_list<VSyncroniser*> objects, uint32_t milliseconds,
                 uint32_t& raw_result);

// Waits until all of the objects are signalled together and acquires them all. False on
// time-out, on an abandoned mutex among them and on failure (as above, or one object listed
// twice).
bool VWaitForAll(std::span<VSyncroniser* const> objects, uint32_t milliseconds);
bool VWaitForAll(std::initializer_list<VSyncroniser*> objects, uint32_t milliseconds);
