/*
 * Expresses locking through the base class's wait, Lock being that wait without a limit, while
 * Unlock releases the platform mutex directly and needs its handle.
 */
#include "foundation/VMutex.h"

#include "platform/sys/Mutex.h"

VMutex::VMutex() : VMutex(false, {}) {}

VMutex::VMutex(bool initially_owned, std::string_view name) {
  Adopt(plat::sys::Mutex(initially_owned, name));
}

bool VMutex::Wait(uint32_t milliseconds) { return VSyncroniser::Wait(milliseconds); }

bool VMutex::Lock() { return VSyncroniser::Wait(kVInfinite); }

bool VMutex::Unlock() {
  plat::sys::Mutex* mutex = MutexHandle();
  return mutex != nullptr && mutex->release();
}
