#pragma once
// Resource modules: the string tables (and, as they come, the menus, dialogs, bitmaps and other
// resources) of one deliverable. The program's module serves the authoring program and the viewer;
// the control has its own, whose ids overlap the program's, so code asks the current module and
// the control switches to its own while it runs (ScopedResourceModule).
//
// Texts are UTF-8 in memory. Modules are filled at start-up, before other threads run; lookups
// may then come from any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat::res {

struct StringEntry {
  uint32_t id;
  const char* text;
};

class ResourceModule {
 public:
  explicit ResourceModule(std::string name) : name_(std::move(name)) {}
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  const std::string& name() const { return name_; }

  // Adds a string table; an id already present takes the later text.
  void add_strings(std::span<const StringEntry> entries);
  std::optional<std::string_view> find_string(uint32_t id) const;

 private:
  std::string name_;
  std::map<uint32_t, std::string> strings_;
};

// The module of the authoring program and the viewer.
ResourceModule& program_module();
// The module that lookups use: the program's unless a ScopedResourceModule switched it.
ResourceModule& current_module();

class ScopedResourceModule {
 public:
  explicit ScopedResourceModule(ResourceModule& module);
  ~ScopedResourceModule();
  ScopedResourceModule(const ScopedResourceModule&) = delete;
  ScopedResourceModule& operator=(const ScopedResourceModule&) = delete;

 private:
  ResourceModule* previous_;
};

// The text of a string id in the current module; empty when there is none.
std::string load_string(uint32_t id);

}  // namespace plat::res
