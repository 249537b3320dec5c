/*
 * Loads a library, calls its registration export and unloads it again whether or not that worked.
 */
#include "platform/testkit/LibraryServer.h"

#include <dlfcn.h>

#include "platform/com/InprocServer.h"

namespace plat::testkit {

std::string register_library_server(const std::string& path) {
  // RTLD_NOW resolves the library's functions here, so a missing one is reported as a failed load.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return dlerror();
  auto register_server =
      reinterpret_cast<plat::com::RegisterServerFn>(dlsym(library, "DllRegisterServer"));
  std::string why;
  if (register_server == nullptr)
    why = path + " has no DllRegisterServer";
  else if (register_server() != plat::kOk)
    why = path + ": its registration failed";
  dlclose(library);
  return why;
}

}  // namespace plat::testkit
