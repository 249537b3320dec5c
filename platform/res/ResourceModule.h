#pragma once
// Resource modules: the string tables, menus, dialog templates, accelerators, embedded files and
// version block of one deliverable. The program's module serves the authoring program and the
// viewer; the control has its own, whose ids overlap the program's, so code asks the current
// module and the control switches to its own while it runs (ScopedResourceModule).
//
// Texts are UTF-8 in memory. Modules are filled at start-up, before other threads run; lookups
// may then come from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/res/AcceleratorTable.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/EmbeddedFile.h"
#include "platform/res/MenuTemplate.h"
#include "platform/res/VersionInfo.h"

namespace plat::res {

struct StringEntry {
  uint32_t id;
  const char* text;
};

class ResourceModule {
 public:
  explicit ResourceModule(std::string name);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  const std::string& name() const { return name_; }

  // Adds a string table; an id already present takes the later text.
  void add_strings(std::span<const StringEntry> entries);
  std::optional<std::string_view> find_string(uint32_t id) const;

  // Adds menus; an id already present takes the later menu. Throws std::invalid_argument, naming
  // the menu, when a table's pop-ups and ends do not balance.
  void add_menus(std::span<const MenuResource> menus);
  const MenuTemplate* find_menu(uint32_t id) const;

  void add_dialogs(std::span<const DialogResource> dialogs);
  const DialogTemplate* find_dialog(uint32_t id) const;

  void add_accelerators(std::span<const AcceleratorResource> tables);
  const AcceleratorTable* find_accelerators(uint32_t id) const;

  // Embedded files; the bytes are not copied and must outlive the module (generated tables are
  // static).
  void add_files(std::span<const EmbeddedFile> files);
  const EmbeddedFile* find_file(ResourceType type, uint32_t id) const;
  // By name, ignoring ASCII case as resource names do.
  const EmbeddedFile* find_file(ResourceType type, std::string_view name) const;

  void set_version(VersionInfo version);
  const VersionInfo* version() const;

 private:
  std::string name_;
  std::map<uint32_t, std::string> strings_;
  std::map<uint32_t, MenuTemplate> menus_;
  std::map<uint32_t, DialogTemplate> dialogs_;
  std::map<uint32_t, AcceleratorTable> accelerators_;
  std::map<std::pair<ResourceType, uint32_t>, EmbeddedFile> files_;
  std::optional<VersionInfo> version_;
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

// Lookups in the current module; null (or empty) when it has none.
const MenuTemplate* find_menu(uint32_t id);
const DialogTemplate* find_dialog(uint32_t id);
const AcceleratorTable* find_accelerators(uint32_t id);
std::span<const uint8_t> load_bitmap(uint32_t id);
std::span<const uint8_t> load_icon(uint32_t id);
std::span<const uint8_t> load_cursor(uint32_t id);

}  // namespace plat::res
