/*
 * Writes and removes the registry entries of in-process servers, and makes objects by following
 * those entries to a shared library. Creation goes from the class id to the registered path, from
 * there to the loaded library's DllGetClassObject, then to a factory and at last to the object.
 * Loaded libraries sit in one process-wide map keyed by path, and one mutex must be held around
 * any use of that map. The functions that change the registry group their edits in a batch and
 * commit it before they report a result.
 */
#include "platform/com/InprocServer.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/com/ClassFactory.h"
#include "platform/store/RegValue.h"
#include "platform/store/Registry.h"

namespace plat::com {

namespace {

using store::Hive;
using store::RegValue;

store::Registry& chosen(store::Registry* registry) {
  return registry != nullptr ? *registry : store::Registry::current();
}

std::string class_key(const Guid& class_id) { return "CLSID\\" + class_id.to_string(); }

// A value that is not a string counts as absent, so callers have one failure case to handle.
std::optional<std::string> text_value(store::Registry& registry, std::string_view path,
                                      std::string_view name = {}) {
  const auto value = registry.get_value(Hive::ClassesRoot, path, name);
  if (!value) return std::nullopt;
  if (value->type() != store::ValueType::String) return std::nullopt;
  return value->text();
}

// can_unload_now may stay null; such a library is never unloaded by free_unused_libraries().
struct LoadedLibrary {
  void* handle = nullptr;
  GetClassObjectFn get_class_object = nullptr;
  CanUnloadNowFn can_unload_now = nullptr;
};

// A function-local static is built at first use, so a call during another file's static
// initialisation still finds it ready.
std::mutex& libraries_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, LoadedLibrary>& libraries() {
  static std::map<std::string, LoadedLibrary> loaded;
  return loaded;
}

// The library of `path`, loaded on first use; null when it cannot be loaded or is no server.
const LoadedLibrary* load_library(const std::string& path) {
  // The caller must hold libraries_mutex(). The returned pointer refers into the map; later
  // insertions leave it valid, but erasing the entry does not.
  auto& loaded = libraries();
  if (auto found = loaded.find(path); found != loaded.end()) return &found->second;
  // RTLD_NOW makes unresolved symbols fail here instead of in a later call. RTLD_LOCAL keeps one
  // server's symbols out of the lookups of libraries loaded after it, which matters because
  // servers share export names.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  LoadedLibrary library;
  library.handle = handle;
  library.get_class_object = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  library.can_unload_now = reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  // A library without this export is closed and not entered in the map, so the next request tries
  // the path again.
  if (library.get_class_object == nullptr) {
    dlclose(handle);
    return nullptr;
  }
  return &loaded.emplace(path, library).first->second;
}

}  // namespace

bool register_class(const ServerClass& c, store::Registry* registry) {
  store::Registry& reg = chosen(registry);
  store::Registry::Batch batch(reg);
  const std::string key = class_key(c.class_id);
  // Through the chain of `ok &&`, the first failed write skips the remaining ones.
  bool ok = reg.set_value(Hive::ClassesRoot, key, "", RegValue::string(c.type_name));
  ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\InprocServer32", "",
                           RegValue::string(c.library_path));
  ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\InprocServer32", "ThreadingModel",
                           RegValue::string(c.threading_model));
  // The link is written both ways: the class key names the ProgID, and the ProgID's CLSID subkey
  // leads class_id_from_prog_id() back to the class.
  if (!c.prog_id.empty()) {
    ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\ProgID", "", RegValue::string(c.prog_id));
    ok = ok && reg.set_value(Hive::ClassesRoot, c.prog_id, "", RegValue::string(c.type_name));
    ok = ok && reg.set_value(Hive::ClassesRoot, c.prog_id + "\\CLSID", "",
                             RegValue::string(c.class_id.to_string()));
  }
  if (c.is_control) {
    ok = ok && reg.create_key(Hive::ClassesRoot, key + "\\Control");
    // The path and the bitmap number share one text: bitmap 2 of /x.so gives "/x.so, 2".
    ok = ok &&
         reg.set_value(Hive::ClassesRoot, key + "\\ToolboxBitmap32", "",
                       RegValue::string(c.library_path + ", " + std::to_string(c.toolbox_bitmap)));
    ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\MiscStatus", "", RegValue::string("0"));
    ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\MiscStatus\\1", "",
                             RegValue::string(std::to_string(c.misc_status)));
    ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\TypeLib", "",
                             RegValue::string(c.type_library.to_string()));
    ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\Version", "",
                             RegValue::string(c.type_library_version));
  }
  // commit() stands first so that it runs even when a write has failed; the other order would skip
  // it.
  return batch.commit() && ok;
}

bool unregister_class(const Guid& class_id, std::string_view prog_id, store::Registry* registry) {
  store::Registry& reg = chosen(registry);
  store::Registry::Batch batch(reg);
  const std::string key = class_key(class_id);
  // An absent key is no error, so unregistering twice succeeds.
  if (reg.key_exists(Hive::ClassesRoot, key)) reg.delete_tree(Hive::ClassesRoot, key);
  if (!prog_id.empty()) {
    const std::string prog_key(prog_id);
    // Another class that took the ProgID since keeps it.
    if (text_value(reg, prog_key + "\\CLSID") == class_id.to_string()) {
      reg.delete_tree(Hive::ClassesRoot, prog_key);
    }
  }
  return batch.commit() && !reg.key_exists(Hive::ClassesRoot, key);
}

bool register_type_library(const TypeLibrary& library, store::Registry* registry) {
  store::Registry& reg = chosen(registry);
  store::Registry::Batch batch(reg);
  const std::string key = "TypeLib\\" + library.library_id.to_string() + "\\" + library.version;
  bool ok = reg.set_value(Hive::ClassesRoot, key, "", RegValue::string(library.help_text));
  ok = ok && reg.set_value(Hive::ClassesRoot, key, "Name", RegValue::string(library.name));
  ok = ok &&
       reg.set_value(Hive::ClassesRoot, key + "\\0\\linux", "", RegValue::string(library.path));
  ok = ok && reg.set_value(Hive::ClassesRoot, key + "\\FLAGS", "", RegValue::string("0"));
  return batch.commit() && ok;
}

bool unregister_type_library(const Guid& library_id, std::string_view version,
                             store::Registry* registry) {
  store::Registry& reg = chosen(registry);
  store::Registry::Batch batch(reg);
  const std::string library_key = "TypeLib\\" + library_id.to_string();
  const std::string key = library_key + "\\" + std::string(version);
  if (reg.key_exists(Hive::ClassesRoot, key)) reg.delete_tree(Hive::ClassesRoot, key);
  // Each version is a subkey of the library's key, so that key goes only when no other version is
  // left under it.
  if (reg.key_exists(Hive::ClassesRoot, library_key) &&
      reg.subkey_names(Hive::ClassesRoot, library_key).empty()) {
    reg.delete_key(Hive::ClassesRoot, library_key);
  }
  return batch.commit() && !reg.key_exists(Hive::ClassesRoot, key);
}

// An unknown ProgID and a stored text that is no valid identifier both give nothing.
std::optional<Guid> class_id_from_prog_id(std::string_view prog_id, store::Registry* registry) {
  if (prog_id.empty()) return std::nullopt;
  const auto text = text_value(chosen(registry), std::string(prog_id) + "\\CLSID");
  if (!text) return std::nullopt;
  return Guid::parse(*text);
}

std::string server_path(const Guid& class_id, store::Registry* registry) {
  return text_value(chosen(registry), class_key(class_id) + "\\InprocServer32").value_or("");
}

HResult get_class_object(const Guid& class_id, const Guid& iid, void** out,
                         store::Registry* registry) {
  if (out == nullptr) return kBadPointer;
  *out = nullptr;
  const std::string path = server_path(class_id, registry);
  if (path.empty()) return kClassNotRegistered;
  GetClassObjectFn get = nullptr;
  {
    std::lock_guard lock(libraries_mutex());
    const LoadedLibrary* library = load_library(path);
    if (library == nullptr) return kClassNotRegistered;
    get = library->get_class_object;
  }
  // Called after the mutex is released: std::mutex is not recursive, so a server that creates
  // another object from inside this call would otherwise lock it twice.
  return get(&class_id, &iid, out);
}

HResult create_instance(const Guid& class_id, const Guid& iid, void** out,
                        store::Registry* registry) {
  if (out == nullptr) return kBadPointer;
  *out = nullptr;
  ClassFactory* factory = nullptr;
  const HResult hr =
      get_class_object(class_id, kIidClassFactory, reinterpret_cast<void**>(&factory), registry);
  if (failed(hr)) return hr;
  // Guards against a server that reports success but hands out no factory.
  if (factory == nullptr) return kClassNotRegistered;
  const HResult made = factory->create_instance(nullptr, iid, out);
  // Gives back the reference from get_class_object(), whether or not the object was made.
  factory->release();
  return made;
}

size_t free_unused_libraries() {
  std::lock_guard lock(libraries_mutex());
  size_t unloaded = 0;
  auto& loaded = libraries();
  for (auto it = loaded.begin(); it != loaded.end();) {
    const LoadedLibrary& library = it->second;
    // The server is called with the mutex held, so its DllCanUnloadNow must not come back into
    // functions here that take it.
    if (library.can_unload_now != nullptr && library.can_unload_now() == kOk) {
      // `library` refers into the map entry, so the handle is closed before the entry is erased.
      dlclose(library.handle);
      it = loaded.erase(it);
      ++unloaded;
    } else {
      ++it;
    }
  }
  return unloaded;
}

size_t loaded_library_count() {
  std::lock_guard lock(libraries_mutex());
  return libraries().size();
}

std::string module_path_of(const void* address) {
  Dl_info info{};
  // dladdr reports failure with 0, unlike calls for which 0 means success.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace plat::com
