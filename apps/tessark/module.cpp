// Module entry points of libtessark.so, the data-management control. The host finds the control
// through these four functions; until the control's classes are registered, it offers none.
#include "platform/base/Result.h"

#define TESSARK_EXPORT extern "C" __attribute__((visibility("default")))

TESSARK_EXPORT plat::HResult DllCanUnloadNow() { return plat::kOk; }

TESSARK_EXPORT plat::HResult DllGetClassObject(const void* /*class_id*/, const void* /*interface_id*/,
                                               void** object) {
  if (object == nullptr) return plat::kBadPointer;
  *object = nullptr;
  return plat::kClassNotRegistered;
}

TESSARK_EXPORT plat::HResult DllRegisterServer() { return plat::kNotImplemented; }
TESSARK_EXPORT plat::HResult DllUnregisterServer() { return plat::kNotImplemented; }
