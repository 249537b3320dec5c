// Module entry points of libtessark.so, the data-management control. The host finds the control
// through these four functions; until the control's classes are registered, it offers none.
#include "platform/base/Result.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlResources.h"

#define TESSARK_EXPORT extern "C" __attribute__((visibility("default")))

TESSARK_EXPORT plat::HResult DllCanUnloadNow() { return plat::kOk; }

TESSARK_EXPORT plat::HResult DllGetClassObject(const void* /*class_id*/, const void* /*interface_id*/,
                                               void** object) {
  // The control's resource ids overlap the program's: its code runs with its own module current.
  plat::res::ScopedResourceModule resources(resources::control_module());
  if (object == nullptr) return plat::kBadPointer;
  *object = nullptr;
  return plat::kClassNotRegistered;
}

TESSARK_EXPORT plat::HResult DllRegisterServer() { return plat::kNotImplemented; }
TESSARK_EXPORT plat::HResult DllUnregisterServer() { return plat::kNotImplemented; }
