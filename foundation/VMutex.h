#pragma once
// A recursive mutex that takes part in waits on several objects. A thread that ends while owning
// it abandons it: the next thread to acquire it owns it, but Lock and Wait then answer false so
// that the owner knows the guarded state may be half changed.

#include <cstdint>
#include <string_view>

#include "foundation/VLockableSyncroniser.h"

class VMutex : public VLockableSyncroniser {
 public:
  // Unnamed and not owned.
  VMutex();
  // Owned by the calling thread when initially_owned, unless the name opened an existing mutex.
  VMutex(bool initially_owned, std::string_view name);

  bool Wait(uint32_t milliseconds) override;
  // Waits without a time limit; true when acquired cleanly (false when abandoned, though the
  // mutex is owned afterwards, and when there is no handle).
  bool Lock() override;
  // False when the calling thread does not own the mutex.
  bool Unlock() override;
};
