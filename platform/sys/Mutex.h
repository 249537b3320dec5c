#pragma once
// A recursive mutex that can take part in waits on several objects. The owning thread may acquire
// it again; it is free once released as often as acquired.
//
// A thread that ends while owning a mutex abandons it: the mutex becomes free, and the next
// thread that acquires it gets WaitStatus::kAbandoned instead of kSignalled (it owns the mutex
// all the same), so that it knows the state the mutex guarded may be half changed. This holds
// for every thread of the process, whoever started it; for threads started by Thread, the
// mutexes are abandoned before the thread counts as ended.

#include <memory>
#include <string_view>
#include <utility>

#include "platform/sys/Waitable.h"

namespace plat::sys {

class Mutex : public Waitable {
 public:
  explicit Mutex(bool initially_owned = false, std::string_view name = {});

  // Waits without limit; same as wait(kInfinite).
  WaitStatus lock() const { return wait(kInfinite); }
  // Releases one acquisition; false when the calling thread does not own the mutex.
  bool release();

  Mutex duplicate() const;

 private:
  explicit Mutex(std::shared_ptr<detail::SyncObject> object) : Waitable(std::move(object), false) {}
};

}  // namespace plat::sys
