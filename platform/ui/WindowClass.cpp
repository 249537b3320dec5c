/*
 * Keeps window classes and a table of names in one Registry, guarded by its mutex. Classes and
 * window messages take their numbers from the same name table, so a class and a message with equal
 * names share one number. Class data is handed out by shared pointer and so outlives its removal
 * from the list.
 */
#include "platform/ui/WindowClass.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Registry.h"

namespace plat::ui {

namespace detail {

namespace {
// Folds only a to z, so "Edit" equals "EDIT", while bytes outside ASCII must match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
}  // namespace

// The caller must hold r.mutex. A number is kRegisteredFirst plus the name's index: the third
// distinct name gets kRegisteredFirst + 2, and a known name gets its old number back. Entries must
// therefore never be removed or reordered. Returns 0 when the number range is used up.
uint32_t register_name_locked(Registry& r, std::string_view name) {
  for (size_t i = 0; i < r.names.size(); ++i) {
    if (same_name(r.names[i], name)) return static_cast<uint32_t>(msg::kRegisteredFirst + i);
  }
  if (r.names.size() >= msg::kRegisteredLast - msg::kRegisteredFirst + 1) return 0;
  r.names.emplace_back(name);
  return static_cast<uint32_t>(msg::kRegisteredFirst + r.names.size() - 1);
}

std::shared_ptr<const ClassData> find_class_data(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto& c : r.classes) {
    if (same_name(c->info.name, name)) return c;
  }
  return nullptr;
}

std::optional<std::string> registered_name(uint32_t number) {
  if (number < msg::kRegisteredFirst) return std::nullopt;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  size_t index = number - msg::kRegisteredFirst;
  if (index >= r.names.size()) return std::nullopt;
  return r.names[index];
}

}  // namespace detail

uint16_t register_class(const WindowClass& window_class) {
  if (window_class.name.empty() || window_class.extra_bytes < 0) return 0;
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  for (auto& c : r.classes) {
    if (detail::same_name(c->info.name, window_class.name)) return 0;
  }
  auto data = std::make_shared<detail::ClassData>();
  data->info = window_class;
  data->atom = static_cast<uint16_t>(detail::register_name_locked(r, window_class.name));
  r.classes.push_back(data);
  return data->atom;
}

bool unregister_class(std::string_view name) {
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find_if(r.classes.begin(), r.classes.end(),
                         [&](auto& c) { return detail::same_name(c->info.name, name); });
  if (it == r.classes.end()) return false;
  // Windows point at their class data, so the comparison is by identity, under the same lock as
  // the erase.
  for (auto& [h, w] : r.windows) {
    if (w->cls == *it) return false;
  }
  r.classes.erase(it);
  return true;
}

bool find_class(std::string_view name, WindowClass* out) {
  auto c = detail::find_class_data(name);
  if (!c) return false;
  // Copied after the lock is released; the shared pointer keeps the data alive meanwhile. A null
  // out just asks whether the class exists.
  if (out) *out = c->info;
  return true;
}

uint32_t register_window_message(std::string_view name) {
  if (name.empty()) return 0;
  detail::Registry& r = detail::registry();
  std::lock_guard lock(r.mutex);
  return detail::register_name_locked(r, name);
}

}  // namespace plat::ui
