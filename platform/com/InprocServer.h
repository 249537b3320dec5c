#pragma once
// In-process servers: shared libraries that offer classes through the exports
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
//
// Registration lives in the classes hive of our registry (platform/store/Registry.h):
//   CLSID\{class id}                  default: the type name; "Control" for a control
//     InprocServer32                   default: the library's path; ThreadingModel
//     ProgID                           default: the ProgID
//     ToolboxBitmap32, MiscStatus\1, TypeLib, Version (controls)
//   <ProgID>                          default: the type name; CLSID\default: the class id
//   TypeLib\{library id}\<version>    default: the library's name; 0\linux: its path
//
// create_instance() finds the library of a class there, loads it with dlopen (once per
// process; the library stays loaded until free_unused_libraries() finds it idle), asks its
// factory and makes the object. Only libraries named by the registry are loaded; a class that
// is not registered, a library that cannot be loaded or lacks the export gives
// kClassNotRegistered. Loading and unloading are serialised.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

namespace plat::store {
class Registry;
}

namespace plat::com {

// What registering a class writes.
struct ServerClass {
  Guid class_id;
  std::string prog_id;
  std::string type_name;
  std::string library_path;
  std::string threading_model = "Apartment";
  // Controls only: with is_control the keys of an insertable control are written.
  bool is_control = false;
  int32_t toolbox_bitmap = 0;
  uint32_t misc_status = 0;
  Guid type_library;
  std::string type_library_version;
};

struct TypeLibrary {
  Guid library_id;
  std::string name;
  std::string version;  // "1.0"
  std::string path;
  std::string help_text;
};

// Results of the registration exports.
constexpr HResult kSelfRegTypeLib = static_cast<HResult>(0x80040200u);
constexpr HResult kSelfRegClass = static_cast<HResult>(0x80040201u);

// `registry` null: Registry::current().
bool register_class(const ServerClass& server_class, store::Registry* registry = nullptr);
// Removes the class's key and its ProgID's key (when that ProgID names this class).
bool unregister_class(const Guid& class_id, std::string_view prog_id,
                      store::Registry* registry = nullptr);
bool register_type_library(const TypeLibrary& library, store::Registry* registry = nullptr);
bool unregister_type_library(const Guid& library_id, std::string_view version,
                             store::Registry* registry = nullptr);

std::optional<Guid> class_id_from_prog_id(std::string_view prog_id,
                                          store::Registry* registry = nullptr);
// The library registered for the class; empty when none.
std::string server_path(const Guid& class_id, store::Registry* registry = nullptr);

// A new object of the class, its interface `iid` in `*out`.
HResult create_instance(const Guid& class_id, const Guid& iid, void** out,
                        store::Registry* registry = nullptr);
// The factory of the class (counted) in `*out`.
HResult get_class_object(const Guid& class_id, const Guid& iid, void** out,
                         store::Registry* registry = nullptr);
// Unloads every loaded library whose DllCanUnloadNow says kOk; the number unloaded.
size_t free_unused_libraries();
size_t loaded_library_count();

// The path of the shared object (or program) that holds `address`; empty when unknown. A
// server names itself with the address of one of its own functions.
std::string module_path_of(const void* address);

// The signatures of the exports.
using GetClassObjectFn = HResult (*)(const Guid* class_id, const Guid* iid, void** out);
using CanUnloadNowFn = HResult (*)();
using RegisterServerFn = HResult (*)();

}  // namespace plat::com
