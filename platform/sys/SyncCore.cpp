/*
 * Blocks threads on events, mutexes and semaphores and wakes them by handing the object over.
 * wait_objects first tries to take what it wants through try_satisfy; failing that, it queues a
 * Waiter from its own stack on the objects and sleeps. dispatch, called under the lock once an
 * object may be available, runs the same try_satisfy on behalf of the queued threads, so a woken
 * thread already has what it waited for and just reads the result. ThreadRecord lists the mutexes
 * a thread owns, so that abandon_all can free and dispatch them when the thread ends.
 */
#include "platform/sys/SyncCore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <new>

namespace plat::sys::detail {

// Lives on the blocked thread's stack while the objects' queues point to it, so it must be out of
// those queues before wait_objects returns. thread names who acquires, because dispatch usually
// runs on a different thread. Once queued, done and result are written under the lock.
struct Waiter {
  ThreadRecord* thread = nullptr;
  std::span<SyncObject* const> objects;
  bool all = false;
  bool done = false;
  WaitResult result;
  std::condition_variable wake;
};

namespace {

// The lock and the name table must outlive every thread, including threads still ending while
// the process exits, so they are built once and never destroyed.
struct Core {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<SyncObject>, std::less<>> names;
};

Core& core() {
  alignas(Core) static unsigned char storage[sizeof(Core)];
  static Core* instance = ::new (storage) Core();
  return *instance;
}

// Its address is the thread's identity in SyncObject::owner.
thread_local ThreadRecord t_thread;

// Changes nothing, so try_satisfy can test a whole list before it takes anything. A mutex also
// counts as available to its present owner, which is what makes it recursive.
bool available(const SyncObject& o, const ThreadRecord* thread) {
  switch (o.kind) {
    case ObjectKind::kEvent:
      return o.signalled;
    case ObjectKind::kMutex:
      return o.owner == nullptr || o.owner == thread;
    case ObjectKind::kSemaphore:
      return o.count > 0;
  }
  return false;
}

// Takes the object for the thread; true when it was an abandoned mutex.
bool acquire(SyncObject& o, ThreadRecord* thread) {
  switch (o.kind) {
    case ObjectKind::kEvent:
      // Taking an auto-reset event uses up its signal, so one signal satisfies one waiter; a
      // manual-reset event stays signalled for the next.
      if (!o.manual_reset) o.signalled = false;
      return false;
    case ObjectKind::kSemaphore:
      --o.count;
      return false;
    case ObjectKind::kMutex: {
      // Just the first acquisition enters the mutex in owned; nested ones only raise recursion.
      // abandon_all and the destructor rely on finding it there once.
      if (o.owner == nullptr) {
        o.owner = thread;
        thread->owned.push_back(&o);
      }
      ++o.recursion;
      const bool was_abandoned = o.abandoned;
      // Cleared here so that the abandonment is reported to one new owner and not to later ones.
      o.abandoned = false;
      return was_abandoned;
    }
  }
  return false;
}

bool try_satisfy(Waiter& w) {
  if (!w.all) {
    for (size_t i = 0; i < w.objects.size(); ++i) {
      if (!available(*w.objects[i], w.thread)) continue;
      const bool was_abandoned = acquire(*w.objects[i], w.thread);
      w.result = {was_abandoned ? WaitStatus::kAbandoned : WaitStatus::kSignalled, i};
      return true;
    }
    return false;
  }
  // Testing everything before taking anything means a failed wait-all has nothing to give back. It
  // also reserves nothing: another thread may take one of the objects meanwhile.
  for (SyncObject* o : w.objects) {
    if (!available(*o, w.thread)) return false;
  }
  w.result = {WaitStatus::kSignalled, 0};
  for (size_t i = 0; i < w.objects.size(); ++i) {
    // acquire stands first in the condition because it must run for each object, even after an
    // abandoned one has been found. The status test then keeps the first index.
    if (acquire(*w.objects[i], w.thread) && w.result.status != WaitStatus::kAbandoned) {
      w.result = {WaitStatus::kAbandoned, i};
    }
  }
  return true;
}

void withdraw(Waiter& w) {
  for (SyncObject* o : w.objects) std::erase(o->waiters, &w);
}

}  // namespace

SyncObject::~SyncObject() {
  std::lock_guard guard(core().lock);
  if (!name.empty()) {
    auto it = core().names.find(name);
    // The entry may already belong to a newer object: make_object can replace it while this
    // destructor waits for the lock. Only an expired entry is removed, so the newer object keeps
    // its name.
    if (it != core().names.end() && it->second.expired()) core().names.erase(it);
  }
  // The owner's list holds raw pointers, and abandon_all would otherwise follow this one after the
  // object is gone.
  if (owner != nullptr) std::erase(owner->owned, this);
}

std::mutex& sync_lock() { return core().lock; }

std::shared_ptr<SyncObject> make_object(ObjectKind kind, std::string_view name,
                                        const std::function<void(SyncObject&)>& init,
                                        bool& existed) {
  existed = false;
  // Declared before the guard so that both are dropped after the lock is released.
  std::shared_ptr<SyncObject> found;
  auto created = std::make_shared<SyncObject>(kind);
  std::lock_guard guard(core().lock);
  if (!name.empty()) {
    auto it = core().names.find(name);
    // lock() gives null for an object whose last handle has gone but whose entry is still there;
    // the name is then free and the entry is replaced below.
    if (it != core().names.end()) found = it->second.lock();
    if (found) {
      if (found->kind != kind) return nullptr;
      existed = true;
      return found;
    }
    created->name = std::string(name);
    core().names.insert_or_assign(created->name, created);
  }
  // Run before the lock is released, so a thread that opens the name cannot see the object half
  // set up.
  init(*created);
  return created;
}

ThreadRecord* current_thread() { return &t_thread; }

void dispatch(SyncObject& object) {
  if (object.waiters.empty()) return;
  // A copy, because withdraw erases from object.waiters during the loop.
  const std::vector<Waiter*> in_order = object.waiters;
  for (Waiter* w : in_order) {
    // A waiter that cannot be satisfied yet stays queued and does not hold up those behind it.
    if (!try_satisfy(*w)) continue;
    w->done = true;
    withdraw(*w);
    // The lock is still held, so the waiting thread cannot return and destroy this condition
    // variable during the call.
    w->wake.notify_one();
  }
}

namespace {
void abandon_all(ThreadRecord& self) {
  std::lock_guard guard(core().lock);
  while (!self.owned.empty()) {
    SyncObject* m = self.owned.back();
    self.owned.pop_back();
    // The mutex must be free and marked before dispatch: available wants a null owner, and the
    // next thread to acquire it learns from the mark that it was abandoned.
    m->owner = nullptr;
    m->recursion = 0;
    m->abandoned = true;
    dispatch(*m);
  }
}
}  // namespace

ThreadRecord::~ThreadRecord() { abandon_all(*this); }

void abandon_owned_mutexes() { abandon_all(t_thread); }

}  // namespace plat::sys::detail

namespace plat::sys {

// Reaches the object behind a Waitable for the free wait functions.
struct WaitAccess {
  static std::shared_ptr<detail::SyncObject> object(const Waitable& w) { return w.object_; }
};

// An abandoned mutex at index 1 gives 0x81, a signalled object at index 2 gives 2.
uint32_t WaitResult::code() const {
  switch (status) {
    case WaitStatus::kSignalled:
      return static_cast<uint32_t>(index);
    case WaitStatus::kAbandoned:
      return 0x80u + static_cast<uint32_t>(index);
    case WaitStatus::kTimeout:
      return 0x102u;
    case WaitStatus::kFailed:
      break;
  }
  return 0xFFFFFFFFu;
}

Waitable::Waitable(std::shared_ptr<detail::SyncObject> object, bool existed)
    : object_(std::move(object)), existed_(existed) {}

Waitable::~Waitable() = default;

WaitStatus Waitable::wait(uint32_t timeout_ms) const {
  const Waitable* self = this;
  return wait_any(std::span<const Waitable* const>(&self, 1), timeout_ms).status;
}

size_t Waitable::waiting_threads() const {
  if (!object_) return 0;
  std::lock_guard guard(detail::sync_lock());
  return object_->waiters.size();
}

namespace {

WaitResult wait_objects(std::span<const Waitable* const> list, bool all, uint32_t timeout_ms) {
  using detail::SyncObject;
  if (list.empty()) return {};
  // The objects stay alive for the whole wait even if another thread closes the caller's
  // handles meanwhile. Declared before the lock, so the last reference never drops under it.
  // Short lists, the usual case, need no allocation.
  constexpr size_t kInline = 8;
  const size_t n = list.size();
  std::array<std::shared_ptr<SyncObject>, kInline> keep_inline;
  std::array<SyncObject*, kInline> objects_inline{};
  std::vector<std::shared_ptr<SyncObject>> keep_heap;
  std::vector<SyncObject*> objects_heap;
  if (n > kInline) {
    keep_heap.resize(n);
    objects_heap.resize(n);
  }
  const std::span<std::shared_ptr<SyncObject>> keep =
      n > kInline ? std::span(keep_heap) : std::span(keep_inline).first(n);
  const std::span<SyncObject*> objects =
      n > kInline ? std::span(objects_heap) : std::span(objects_inline).first(n);
  for (size_t i = 0; i < n; ++i) {
    keep[i] = list[i] != nullptr ? WaitAccess::object(*list[i]) : nullptr;
    if (keep[i] == nullptr) return {};
    // The raw pointers serve the wait itself, while keep holds the references that keep them
    // valid.
    objects[i] = keep[i].get();
    // A wait-all tests each entry before taking any, so a semaphore with count 1 listed twice
    // would pass both tests and end at -1.
    if (all && std::find(objects.begin(), objects.begin() + static_cast<ptrdiff_t>(i),
                         objects[i]) != objects.begin() + static_cast<ptrdiff_t>(i)) {
      return {};
    }
  }

  detail::Waiter waiter;
  waiter.thread = detail::current_thread();
  waiter.objects = objects;
  waiter.all = all;

  std::unique_lock lock(detail::sync_lock());
  if (detail::try_satisfy(waiter)) return waiter.result;
  if (timeout_ms == 0) return {WaitStatus::kTimeout, 0};

  // Queued under the same hold of the lock as the failed attempt above, so no hand-over can slip
  // in between and be missed.
  for (SyncObject* o : objects) o->waiters.push_back(&waiter);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!waiter.done) {
    if (timeout_ms == kInfinite) {
      // May wake without cause; the loop goes by done, which dispatch alone sets.
      waiter.wake.wait(lock);
    } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout && !waiter.done) {
      // After a time-out the lock is held again, so done is reliable here: a hand-over that came
      // just in time counts as success. Otherwise the queues must forget this waiter before its
      // stack frame goes.
      detail::withdraw(waiter);
      return {WaitStatus::kTimeout, 0};
    }
  }
  return waiter.result;
}

}  // namespace

WaitResult wait_any(std::span<const Waitable* const> objects, uint32_t timeout_ms) {
  return wait_objects(objects, false, timeout_ms);
}

WaitResult wait_any(std::initializer_list<const Waitable*> objects, uint32_t timeout_ms) {
  return wait_objects(std::span<const Waitable* const>(objects.begin(), objects.size()), false,
                      timeout_ms);
}

WaitResult wait_all(std::span<const Waitable* const> objects, uint32_t timeout_ms) {
  return wait_objects(objects, true, timeout_ms);
}

WaitResult wait_all(std::initializer_list<const Waitable*> objects, uint32_t timeout_ms) {
  return wait_objects(std::span<const Waitable* const>(objects.begin(), objects.size()), true,
                      timeout_ms);
}

}  // namespace plat::sys
