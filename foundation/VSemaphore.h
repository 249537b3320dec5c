#pragma once
// A counting semaphore: each acquisition takes one count, each release gives counts back, never
// beyond the maximum given at creation.

#include <cstdint>
#include <string_view>

#include "foundation/VLockableSyncroniser.h"

class VSemaphore : public VLockableSyncroniser {
 public:
  // Without a handle (every operation fails) unless 0 <= initial_count <= maximum_count and
  // maximum_count > 0.
  VSemaphore(int32_t initial_count, int32_t maximum_count);
  VSemaphore(int32_t initial_count, int32_t maximum_count, std::string_view name);

  bool Wait(uint32_t milliseconds) override;
  // Adds count to the semaphore; false, adding nothing, when that would pass the maximum.
  virtual bool Release(int32_t count);
  // Waits without a time limit for one count.
  bool Lock() override;
  // Gives back one count.
  bool Unlock() override;
};
