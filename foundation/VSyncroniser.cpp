/*
 * Gives events, mutexes and semaphores one owner type, and waits on one or several of them. A
 * subclass creates a platform object and passes it to Adopt, which stores it in a variant behind
 * the private Handle. Single waits and the waits on lists then see only the common Waitable, while
 * the typed getters give back the concrete kind.
 */
#include "foundation/VSyncroniser.h"

#include <variant>
#include <vector>

#include "platform/sys/Event.h"
#include "platform/sys/Mutex.h"
#include "platform/sys/Semaphore.h"

struct VSyncroniser::Handle {
  std::variant<plat::sys::Event, plat::sys::Mutex, plat::sys::Semaphore> object;

  // The reference points into the variant, so it lasts only as long as this Handle.
  const plat::sys::Waitable& waitable() const {
    return std::visit([](const auto& o) -> const plat::sys::Waitable& { return o; }, object);
  }
  // The visit copies whichever kind is held, so the new Handle holds the same kind.
  std::unique_ptr<Handle> duplicate() const {
    return std::visit([](const auto& o) { return std::make_unique<Handle>(Handle{o.duplicate()}); },
                      object);
  }
};

VSyncroniser::VSyncroniser() = default;

VSyncroniser::VSyncroniser(const VSyncroniser& other)
    : handle_(other.handle_ ? other.handle_->duplicate() : nullptr) {}

VSyncroniser& VSyncroniser::operator=(const VSyncroniser& other) {
  // Without this test the reset below would destroy the very handle that is to be copied.
  if (this == &other) return *this;
  handle_.reset();
  if (other.handle_) handle_ = other.handle_->duplicate();
  return *this;
}

VSyncroniser::~VSyncroniser() = default;

bool VSyncroniser::Wait(uint32_t milliseconds) {
  if (!handle_) return false;
  return handle_->waitable().wait(milliseconds) == plat::sys::WaitStatus::kSignalled;
}

const plat::sys::Waitable* VSyncroniser::GetHandle() const {
  return handle_ ? &handle_->waitable() : nullptr;
}

// An object whose creation failed leaves the syncroniser without a handle.
void VSyncroniser::Adopt(plat::sys::Event&& event) {
  // The old handle goes first, so a failed creation does not leave the earlier object in place.
  handle_.reset();
  if (event.valid()) handle_ = std::make_unique<Handle>(Handle{std::move(event)});
}

void VSyncroniser::Adopt(plat::sys::Mutex&& mutex) {
  handle_.reset();
  if (mutex.valid()) handle_ = std::make_unique<Handle>(Handle{std::move(mutex)});
}

void VSyncroniser::Adopt(plat::sys::Semaphore&& semaphore) {
  handle_.reset();
  if (semaphore.valid()) handle_ = std::make_unique<Handle>(Handle{std::move(semaphore)});
}

plat::sys::Event* VSyncroniser::EventHandle() {
  return handle_ ? std::get_if<plat::sys::Event>(&handle_->object) : nullptr;
}

plat::sys::Mutex* VSyncroniser::MutexHandle() {
  return handle_ ? std::get_if<plat::sys::Mutex>(&handle_->object) : nullptr;
}

plat::sys::Semaphore* VSyncroniser::SemaphoreHandle() {
  return handle_ ? std::get_if<plat::sys::Semaphore>(&handle_->object) : nullptr;
}

namespace {

// The raw result for a list that cannot be waited on.
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// The handles in list order; empty when an entry has none, which fails the whole wait.
std::vector<const plat::sys::Waitable*> gather(std::span<VSyncroniser* const> objects) {
  std::vector<const plat::sys::Waitable*> handles;
  handles.reserve(objects.size());
  for (VSyncroniser* object : objects) {
    // The pointers are borrowed: each syncroniser must stay alive and keep its handle until the
    // wait returns.
    const plat::sys::Waitable* handle = object != nullptr ? object->GetHandle() : nullptr;
    if (handle == nullptr) return {};
    handles.push_back(handle);
  }
  return handles;
}

}  // namespace

bool VWaitForAny(std::span<VSyncroniser* const> objects, uint32_t milliseconds,
                 uint32_t& raw_result) {
  const std::vector<const plat::sys::Waitable*> handles = gather(objects);
  // For a list of a, null, b gather returns nothing, so raw_result becomes 0xFFFFFFFF and neither
  // a nor b is waited on.
  if (handles.empty()) {
    raw_result = kWaitFailed;
    return false;
  }
  const plat::sys::WaitResult result = plat::sys::wait_any(handles, milliseconds);
  raw_result = result.code();
  return result.status == plat::sys::WaitStatus::kSignalled;
}

bool VWaitForAny(std::initializer_list<VSyncroniser*> objects, uint32_t milliseconds,
                 uint32_t& raw_result) {
  // The list's array lives until the caller's full expression ends, so the span stays valid
  // throughout the wait.
  return VWaitForAny(std::span<VSyncroniser* const>(objects.begin(), objects.size()), milliseconds,
                     raw_result);
}

bool VWaitForAll(std::span<VSyncroniser* const> objects, uint32_t milliseconds) {
  const std::vector<const plat::sys::Waitable*> handles = gather(objects);
  // An empty list fails rather than counting as all signalled.
  if (handles.empty()) return false;
  return plat::sys::wait_all(handles, milliseconds).status == plat::sys::WaitStatus::kSignalled;
}

bool VWaitForAll(std::initializer_list<VSyncroniser*> objects, uint32_t milliseconds) {
  return VWaitForAll(std::span<VSyncroniser* const>(objects.begin(), objects.size()), milliseconds);
}
