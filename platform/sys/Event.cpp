#include "platform/sys/Event.h"

#include "platform/sys/SyncCore.h"

namespace plat::sys {

Event::Event(ResetMode mode, bool initially_signalled, std::string_view name) {
  object_ = detail::make_object(
      detail::ObjectKind::kEvent, name,
      [&](detail::SyncObject& o) {
        o.manual_reset = mode == kManualReset;
        o.signalled = initially_signalled;
      },
      existed_);
}

bool Event::set() {
  if (!object_) return false;
  std::lock_guard guard(detail::sync_lock());
  object_->signalled = true;
  detail::dispatch(*object_);
  return true;
}

bool Event::reset() {
  if (!object_) return false;
  std::lock_guard guard(detail::sync_lock());
  object_->signalled = false;
  return true;
}

bool Event::pulse() {
  if (!object_) return false;
  std::lock_guard guard(detail::sync_lock());
  // Only the threads already waiting can see the signal: it is gone again before the lock is
  // released.
  object_->signalled = true;
  detail::dispatch(*object_);
  object_->signalled = false;
  return true;
}

Event Event::duplicate() const { return Event(object_); }

}  // namespace plat::sys
