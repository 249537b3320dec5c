/*
 * Checks the limits of a counting semaphore and changes its count under the shared sync lock,
 * dispatching after each successful release.
 */
#include "platform/sys/Semaphore.h"

#include "platform/sys/SyncCore.h"

namespace plat::sys {

Semaphore::Semaphore(int32_t initial_count, int32_t maximum_count, std::string_view name) {
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) return;
  object_ = detail::make_object(
      detail::ObjectKind::kSemaphore, name,
      [&](detail::SyncObject& o) {
        o.count = initial_count;
        o.maximum = maximum_count;
      },
      existed_);
}

bool Semaphore::release(int32_t count, int32_t* previous_count) {
  if (!object_ || count <= 0) return false;
  std::lock_guard guard(detail::sync_lock());
  detail::SyncObject& o = *object_;
  // Compares with the room left, because adding first could overflow: with 3 of 5 in use as the
  // count, releasing 3 exceeds the room of 2.
  if (count > o.maximum - o.count) return false;
  if (previous_count != nullptr) *previous_count = o.count;
  o.count += count;
  detail::dispatch(o);
  return true;
}

Semaphore Semaphore::duplicate() const { return Semaphore(object_); }

}  // namespace plat::sys
