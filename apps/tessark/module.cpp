// Module entry points of libtessark.so, the data-management control. The host finds the control
// through these four functions; the module object starts when the library is loaded and ends
// when it is unloaded.
#include "platform/com/InprocServer.h"
#include "tessark/CTessarkApp.h"

#define TESSARK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Starts the module object at load and ends it at unload.
struct ModuleLifetime {
  ModuleLifetime() { CTessarkApp::Get().InitInstance(); }
  ~ModuleLifetime() { CTessarkApp::Get().ExitInstance(); }
} g_module;

std::string ThisLibrary() {
  return plat::com::module_path_of(reinterpret_cast<const void*>(&ThisLibrary));
}

}  // namespace

TESSARK_EXPORT plat::HResult DllCanUnloadNow() { return CTessarkApp::Get().CanUnloadNow(); }

TESSARK_EXPORT plat::HResult DllGetClassObject(const plat::com::Guid* class_id,
                                               const plat::com::Guid* interface_id, void** object) {
  return CTessarkApp::Get().GetClassObject(class_id, interface_id, object);
}

TESSARK_EXPORT plat::HResult DllRegisterServer() {
  return CTessarkApp::Get().RegisterServer(ThisLibrary());
}

TESSARK_EXPORT plat::HResult DllUnregisterServer() { return CTessarkApp::Get().UnregisterServer(); }
