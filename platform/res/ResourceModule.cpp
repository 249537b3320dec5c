#include "platform/res/ResourceModule.h"

#include <atomic>

namespace plat::res {

namespace {
std::atomic<ResourceModule*> g_current{nullptr};
}

void ResourceModule::add_strings(std::span<const StringEntry> entries) {
  for (const auto& e : entries) strings_[e.id] = e.text ? e.text : "";
}

std::optional<std::string_view> ResourceModule::find_string(uint32_t id) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) return std::nullopt;
  return std::string_view(it->second);
}

ResourceModule& program_module() {
  static ResourceModule module("program");
  return module;
}

ResourceModule& current_module() {
  ResourceModule* m = g_current.load();
  return m ? *m : program_module();
}

ScopedResourceModule::ScopedResourceModule(ResourceModule& module)
    : previous_(g_current.exchange(&module)) {}
ScopedResourceModule::~ScopedResourceModule() { g_current.store(previous_); }

std::string load_string(uint32_t id) {
  auto text = current_module().find_string(id);
  return text ? std::string(*text) : std::string();
}

}  // namespace plat::res
