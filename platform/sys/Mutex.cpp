/*
 * Creates and releases mutexes under the shared sync lock, keeping the object's owner and
 * recursion count in step with the owning thread's list of owned mutexes.
 */
#include "platform/sys/Mutex.h"

#include <algorithm>

#include "platform/sys/SyncCore.h"

namespace plat::sys {

Mutex::Mutex(bool initially_owned, std::string_view name) {
  detail::ThreadRecord* self = detail::current_thread();
  object_ = detail::make_object(
      detail::ObjectKind::kMutex, name,
      [&](detail::SyncObject& o) {
        if (!initially_owned) return;
        o.owner = self;
        o.recursion = 1;
        self->owned.push_back(&o);
      },
      existed_);
}

bool Mutex::release() {
  if (!object_) return false;
  detail::ThreadRecord* self = detail::current_thread();
  std::lock_guard guard(detail::sync_lock());
  detail::SyncObject& o = *object_;
  if (o.owner != self || o.recursion == 0) return false;
  // Only the last release frees it: from a recursion of 2, the first call leaves 1 and the owner
  // unchanged.
  if (--o.recursion > 0) return true;
  o.owner = nullptr;
  std::erase(self->owned, &o);
  detail::dispatch(o);
  return true;
}

Mutex Mutex::duplicate() const { return Mutex(object_); }

}  // namespace plat::sys
