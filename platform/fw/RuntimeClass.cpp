#include "platform/fw/RuntimeClass.h"

#include <mutex>

namespace plat::fw {
namespace {

struct ClassList {
  std::mutex mutex;
  std::vector<const RuntimeClass*> classes;
};

// Built on first use, so classes registering during static initialisation find it ready.
ClassList& class_list() {
  static ClassList list;
  return list;
}

}  // namespace

const RuntimeClass Object::kClass{"CObject", nullptr, nullptr};

RuntimeClass::RuntimeClass(const char* name, const RuntimeClass* base, Factory factory)
    : name_(name), base_(base), factory_(factory) {
  ClassList& list = class_list();
  std::lock_guard lock(list.mutex);
  list.classes.push_back(this);
}

bool RuntimeClass::is_derived_from(const RuntimeClass& other) const {
  for (const RuntimeClass* c = this; c != nullptr; c = c->base_) {
    if (c == &other) return true;
  }
  return false;
}

std::unique_ptr<Object> RuntimeClass::create() const { return factory_ ? factory_() : nullptr; }

const RuntimeClass* RuntimeClass::find(std::string_view name) {
  ClassList& list = class_list();
  std::lock_guard lock(list.mutex);
  // The last registration of a name wins, so a program can replace a library's class.
  for (auto it = list.classes.rbegin(); it != list.classes.rend(); ++it) {
    if ((*it)->name() == name) return *it;
  }
  return nullptr;
}

std::vector<const RuntimeClass*> RuntimeClass::all() {
  ClassList& list = class_list();
  std::lock_guard lock(list.mutex);
  return list.classes;
}

}  // namespace plat::fw
