#pragma once
// A syncroniser that is also a lock: the mutex and the semaphore.

#include <cstdint>

#include "foundation/VLockable.h"
#include "foundation/VSyncroniser.h"

class VLockableSyncroniser : public VSyncroniser, public VLockable {
 public:
  // As VSyncroniser::Wait.
  virtual bool Wait(uint32_t milliseconds) { return VSyncroniser::Wait(milliseconds); }

 protected:
  VLockableSyncroniser() = default;
};
