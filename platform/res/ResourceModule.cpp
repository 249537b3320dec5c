/*
 * Holds the resources of a module in maps keyed by id and answers lookups against whichever module
 * is current. Menus, dialogs and accelerators are converted as they are added, so a lookup just
 * returns a pointer into a map. The free functions ask current_module() and pass the result
 * through told_if_missing, which reports a miss to the observer; the member functions report
 * nothing. The current module is a single pointer for the whole process, which
 * ScopedResourceModule swaps and puts back.
 */
#include "platform/res/ResourceModule.h"

#include <atomic>
#include <stdexcept>

#include "platform/res/MissedLookups.h"

namespace plat::res {

namespace {
// Null stands for the program's module, so lookups work before any switch. A switch is seen by the
// other threads too, as the pointer is not kept per thread.
std::atomic<ResourceModule*> g_current{nullptr};

// Folds a to z by hand, independent of the locale; bytes of non-ASCII UTF-8 characters must match
// exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

template <typename Map>
const typename Map::mapped_type* find_in(const Map& map, const typename Map::key_type& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

ResourceModule::ResourceModule(std::string name) : name_(std::move(name)) {}
ResourceModule::~ResourceModule() = default;

void ResourceModule::add_strings(std::span<const StringEntry> entries) {
  // A null text is stored as an empty one, which find_string still tells apart from an absent id.
  for (const auto& e : entries) strings_[e.id] = e.text ? e.text : "";
}

std::optional<std::string_view> ResourceModule::find_string(uint32_t id) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) return std::nullopt;
  // The view points into the map's own string, so it holds until that id is added again or the
  // module is destroyed.
  return std::string_view(it->second);
}

void ResourceModule::add_menus(std::span<const MenuResource> menus) {
  for (const MenuResource& m : menus) {
    std::string error;
    std::optional<MenuTemplate> parsed = MenuTemplate::parse(m.entries, &error);
    if (!parsed) {
      // Menus earlier in the span have already been added and stay when this throws.
      throw std::invalid_argument("menu " + std::to_string(m.id) + " of module " + name_ + ": " +
                                  error);
    }
    menus_.insert_or_assign(m.id, std::move(*parsed));
  }
}

const MenuTemplate* ResourceModule::find_menu(uint32_t id) const { return find_in(menus_, id); }

void ResourceModule::add_dialogs(std::span<const DialogResource> dialogs) {
  for (const DialogResource& d : dialogs) {
    dialogs_.insert_or_assign(d.id, DialogTemplate::from_entry(d.id, d.dialog));
  }
}

const DialogTemplate* ResourceModule::find_dialog(uint32_t id) const {
  return find_in(dialogs_, id);
}

void ResourceModule::add_accelerators(std::span<const AcceleratorResource> tables) {
  for (const AcceleratorResource& t : tables) {
    accelerators_.insert_or_assign(t.id, AcceleratorTable(t.entries));
  }
}

const AcceleratorTable* ResourceModule::find_accelerators(uint32_t id) const {
  return find_in(accelerators_, id);
}

void ResourceModule::add_files(std::span<const EmbeddedFile> files) {
  // Type and id form the key together, so a bitmap 128 and an icon 128 can both exist.
  for (const EmbeddedFile& f : files) files_.insert_or_assign({f.type, f.id}, f);
}

const EmbeddedFile* ResourceModule::find_file(ResourceType type, uint32_t id) const {
  return find_in(files_, {type, id});
}

// Walks the map in order of type and id, so among files of one type with equal names the lowest id
// wins.
const EmbeddedFile* ResourceModule::find_file(ResourceType type, std::string_view name) const {
  for (const auto& [key, file] : files_) {
    if (key.first == type && equal_ignoring_case(file.name ? file.name : "", name)) return &file;
  }
  return nullptr;
}

void ResourceModule::set_version(VersionInfo version) { version_ = std::move(version); }

const VersionInfo* ResourceModule::version() const { return version_ ? &*version_ : nullptr; }

ResourceModule& program_module() {
  static ResourceModule module("program");
  return module;
}

ResourceModule& current_module() {
  ResourceModule* m = g_current.load();
  return m ? *m : program_module();
}

// The exchange stores the new module and yields the old pointer in one step; that pointer may be
// null. The module must outlive the scope.
ScopedResourceModule::ScopedResourceModule(ResourceModule& module)
    : previous_(g_current.exchange(&module)) {}
// Restores what was current at construction, so nested scopes must end in the reverse order of
// their creation.
ScopedResourceModule::~ScopedResourceModule() { g_current.store(previous_); }

namespace {
MissedLookupObserver& missed_lookup_observer() {
  static MissedLookupObserver observer;
  return observer;
}

// Serves pointers and optionals alike, since both test false when nothing was found. A string that
// exists but is empty is therefore not reported.
template <typename T>
T told_if_missing(T found, LookupKind kind, uint32_t id) {
  if (!found) {
    if (const MissedLookupObserver& observer = missed_lookup_observer())
      observer(current_module(), kind, id);
  }
  return found;
}
}  // namespace

const char* lookup_kind_name(LookupKind kind) {
  switch (kind) {
    case LookupKind::kString:
      return "string";
    case LookupKind::kMenu:
      return "menu";
    case LookupKind::kDialog:
      return "dialog";
    case LookupKind::kAccelerators:
      return "accelerators";
    case LookupKind::kBitmap:
      return "bitmap";
    case LookupKind::kIcon:
      return "icon";
    case LookupKind::kCursor:
      return "cursor";
  }
  // Reached just for a value outside the enumeration.
  return "?";
}

MissedLookupObserver set_missed_lookup_observer(MissedLookupObserver observer) {
  MissedLookupObserver previous = std::move(missed_lookup_observer());
  // The moved-from function is left in an unspecified state, so it is assigned before anything can
  // call it.
  missed_lookup_observer() = std::move(observer);
  return previous;
}

std::string load_string(uint32_t id) {
  auto text = told_if_missing(current_module().find_string(id), LookupKind::kString, id);
  return text ? std::string(*text) : std::string();
}

const MenuTemplate* find_menu(uint32_t id) {
  return told_if_missing(current_module().find_menu(id), LookupKind::kMenu, id);
}
const DialogTemplate* find_dialog(uint32_t id) {
  return told_if_missing(current_module().find_dialog(id), LookupKind::kDialog, id);
}
const AcceleratorTable* find_accelerators(uint32_t id) {
  return told_if_missing(current_module().find_accelerators(id), LookupKind::kAccelerators, id);
}

namespace {
// An absent file and a file of size zero both give an empty span; the observer is told of the
// first alone.
std::span<const uint8_t> file_bytes(ResourceType type, LookupKind kind, uint32_t id) {
  const EmbeddedFile* f = told_if_missing(current_module().find_file(type, id), kind, id);
  return f ? f->bytes() : std::span<const uint8_t>();
}
}  // namespace

std::span<const uint8_t> load_bitmap(uint32_t id) {
  return file_bytes(ResourceType::kBitmap, LookupKind::kBitmap, id);
}
std::span<const uint8_t> load_icon(uint32_t id) {
  return file_bytes(ResourceType::kIcon, LookupKind::kIcon, id);
}
std::span<const uint8_t> load_cursor(uint32_t id) {
  return file_bytes(ResourceType::kCursor, LookupKind::kCursor, id);
}

}  // namespace plat::res
