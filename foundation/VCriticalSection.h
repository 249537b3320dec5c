#pragma once
// A lock within the process, cheaper than VMutex and recursive for its owner. It takes no part in
// waits on several objects, and a thread that ends while holding it leaves it held.
//
// Not copyable: each critical section is one lock, owned by the object it guards.

#include <memory>

#include "foundation/VLockable.h"

namespace plat::sys {
class CriticalSection;
}

class VCriticalSection : public VLockable {
 public:
  VCriticalSection();
  ~VCriticalSection() override;
  VCriticalSection(const VCriticalSection&) = delete;
  VCriticalSection& operator=(const VCriticalSection&) = delete;

  // Enters, blocking while another thread holds it; always true.
  bool Lock() override;
  // Leaves; false only when the calling thread does not hold it.
  bool Unlock() override;
  // Enters when free or already held by this thread; returns whether it did.
  virtual bool TryLock();

 private:
  std::unique_ptr<plat::sys::CriticalSection> section_;
};
