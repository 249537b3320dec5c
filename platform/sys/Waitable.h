#pragma once
// Wait objects of the system: events, mutexes, semaphores and the end of a thread are all
// Waitables, and a thread may wait for one of them, for any of several, or for all of several at
// once.
//
// A Waitable is a handle to a shared object. Copying is not offered; duplicate() on each kind
// gives a second handle to the same object (the object lives while any handle does).
//
// Timeouts are in milliseconds of real time (the machine's monotonic clock, never the manual
// clock of tests); kInfinite waits without limit and 0 only polls, never blocking.
//
// Named objects: on Linux a name is shared only within this process. Creating an object with a
// name that another live object of the same kind already has opens that object (existed() is
// then true and the initial state given is ignored); a live object of another kind with that
// name makes the creation fail. Other processes never see the name.
//
// Any thread may use any Waitable.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace plat::sys {

namespace detail {
struct SyncObject;
}

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitStatus : uint8_t {
  kSignalled,  // the object (or all of them) was signalled and has been acquired
  kAbandoned,  // a mutex whose owner thread ended without releasing it was acquired
  kTimeout,    // the time ran out first
  kFailed,     // bad arguments: an empty list, an invalid object, an object twice in a wait-all
};

struct WaitResult {
  WaitStatus status = WaitStatus::kFailed;
  // Wait-any: the object that satisfied the wait (the lowest index when several could).
  // Wait-all: the first abandoned mutex when the status is kAbandoned, else 0.
  size_t index = 0;

  bool acquired() const {
    return status == WaitStatus::kSignalled || status == WaitStatus::kAbandoned;
  }
  // The number the system's callers compare against: 0 + index signalled, 0x80 + index
  // abandoned, 0x102 timeout, 0xFFFFFFFF failed.
  uint32_t code() const;
};

class Waitable {
 public:
  Waitable(const Waitable&) = delete;
  Waitable& operator=(const Waitable&) = delete;
  Waitable(Waitable&&) noexcept = default;
  Waitable& operator=(Waitable&&) noexcept = default;
  ~Waitable();

  // False when creation failed (bad arguments, a name taken by another kind); every operation on
  // an invalid object fails.
  bool valid() const { return object_ != nullptr; }
  // True when creation found a live object of this name and opened it.
  bool existed() const { return existed_; }

  WaitStatus wait(uint32_t timeout_ms) const;

  // Threads blocked in a wait that includes this object right now.
  size_t waiting_threads() const;

 protected:
  Waitable() = default;
  Waitable(std::shared_ptr<detail::SyncObject> object, bool existed);

  std::shared_ptr<detail::SyncObject> object_;
  bool existed_ = false;

  friend struct WaitAccess;
};

// Waits until one of the objects is signalled and acquires that one.
WaitResult wait_any(std::span<const Waitable* const> objects, uint32_t timeout_ms);
WaitResult wait_any(std::initializer_list<const Waitable*> objects, uint32_t timeout_ms);

// Waits until all of the objects are signalled at the same moment and acquires them all
// together: nothing is acquired until everything can be.
WaitResult wait_all(std::span<const Waitable* const> objects, uint32_t timeout_ms);
WaitResult wait_all(std::initializer_list<const Waitable*> objects, uint32_t timeout_ms);

}  // namespace plat::sys
