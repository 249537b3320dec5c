#pragma once
// The state behind every wait object of this module. Internal: only platform/sys includes it.
//
// One process-wide lock guards the state of all wait objects, so that a wait for all of several
// objects sees and acquires them in one step. A blocked thread parks on its own condition
// variable; whoever makes an object available hands it straight to the waiting threads in the
// order they started waiting, which is what lets a pulse release exactly the current waiters.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/Waitable.h"

namespace plat::sys::detail {

struct ThreadRecord;
struct Waiter;

enum class ObjectKind : uint8_t { kEvent, kMutex, kSemaphore };

struct SyncObject {
  explicit SyncObject(ObjectKind k) : kind(k) {}
  ~SyncObject();
  SyncObject(const SyncObject&) = delete;
  SyncObject& operator=(const SyncObject&) = delete;

  const ObjectKind kind;
  std::string name;
  std::vector<Waiter*> waiters;  // in the order they started waiting

  // Event.
  bool manual_reset = false;
  bool signalled = false;
  // Mutex.
  ThreadRecord* owner = nullptr;
  uint32_t recursion = 0;
  bool abandoned = false;
  // Semaphore.
  int32_t count = 0;
  int32_t maximum = 0;
};

// A thread as an owner of mutexes. Every thread gets one when it first needs it; its destructor
// runs as the thread ends and abandons what the thread still owns.
struct ThreadRecord {
  ThreadRecord() = default;
  ThreadRecord(const ThreadRecord&) = delete;
  ThreadRecord& operator=(const ThreadRecord&) = delete;
  ~ThreadRecord();
  std::vector<SyncObject*> owned;  // lock held to read or change
};

// The lock over every SyncObject's fields. Never drop the last reference to a SyncObject while
// holding it: the object's destructor takes it too.
std::mutex& sync_lock();

// Creates an object, or opens the live object of the same kind and name. init runs under the
// lock, for a new object only. Null when the name belongs to an object of another kind.
std::shared_ptr<SyncObject> make_object(ObjectKind kind, std::string_view name,
                                        const std::function<void(SyncObject&)>& init,
                                        bool& existed);

// The calling thread's identity as an owner of mutexes.
ThreadRecord* current_thread();

// Hands an object that may have become available to the threads waiting for it. Lock held.
void dispatch(SyncObject& object);

// Releases every mutex the calling thread owns as abandoned. Runs when a thread ends.
void abandon_owned_mutexes();

}  // namespace plat::sys::detail
