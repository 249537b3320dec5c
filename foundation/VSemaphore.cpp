/*
 * Wraps the platform's counting semaphore, which the base class holds and waits on.
 */
#include "foundation/VSemaphore.h"

#include "platform/sys/Semaphore.h"

VSemaphore::VSemaphore(int32_t initial_count, int32_t maximum_count)
    : VSemaphore(initial_count, maximum_count, {}) {}

VSemaphore::VSemaphore(int32_t initial_count, int32_t maximum_count, std::string_view name) {
  Adopt(plat::sys::Semaphore(initial_count, maximum_count, name));
}

bool VSemaphore::Wait(uint32_t milliseconds) { return VSyncroniser::Wait(milliseconds); }

bool VSemaphore::Release(int32_t count) {
  plat::sys::Semaphore* semaphore = SemaphoreHandle();
  // A count of zero or less fails here, before the platform semaphore is asked.
  return semaphore != nullptr && count > 0 && semaphore->release(count);
}

bool VSemaphore::Lock() { return VSyncroniser::Wait(kVInfinite); }

// Goes through the virtual Release, so a subclass's override applies.
bool VSemaphore::Unlock() { return Release(1); }
