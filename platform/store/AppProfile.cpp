/*
 * Keeps a program's settings as typed values in the current user's registry hive, with one key per
 * section below the program's own key. Reads and writes build the same section path and go
 * straight to the registry, so nothing is cached here between calls. A read converts nothing: a
 * value that is absent or of another type gives the caller's default, or nullopt for binary data.
 */
#include "platform/store/AppProfile.h"

#include "platform/store/Registry.h"

namespace plat::store {

AppProfile::AppProfile(std::string company_key, std::string program, Registry* registry)
    : company_key_(std::move(company_key)), program_(std::move(program)), registry_(registry) {}

// With a null registry_, Registry::current() is asked anew on each call rather than once at
// construction.
Registry& AppProfile::registry() const {
  return registry_ != nullptr ? *registry_ : Registry::current();
}

std::string AppProfile::key_path() const { return "Software\\" + company_key_ + "\\" + program_; }

// For company key "C", program "P" and section "View" this gives Software\C\P\View.
std::string AppProfile::section_path(std::string_view section) const {
  return key_path() + "\\" + std::string(section);
}

std::string AppProfile::get_string(std::string_view section, std::string_view entry,
                                   std::string_view default_value) const {
  const auto value = registry().get_value(Hive::CurrentUser, section_path(section), entry);
  if (!value || value->type() != ValueType::String) return std::string(default_value);
  return value->text();
}

int32_t AppProfile::get_int(std::string_view section, std::string_view entry,
                            int32_t default_value) const {
  const auto value = registry().get_value(Hive::CurrentUser, section_path(section), entry);
  if (!value || value->type() != ValueType::Number) return default_value;
  // Reverses the cast in write_int: -1 is stored as 4294967295 and comes back as -1.
  return static_cast<int32_t>(value->number());
}

std::optional<std::vector<uint8_t>> AppProfile::get_binary(std::string_view section,
                                                           std::string_view entry) const {
  const auto value = registry().get_value(Hive::CurrentUser, section_path(section), entry);
  if (!value || value->type() != ValueType::Binary) return std::nullopt;
  return value->bytes();
}

// The entry is tested first: without one the whole section goes and value is ignored. With an
// entry but no value, only that entry is deleted.
bool AppProfile::write_string(std::string_view section, std::optional<std::string_view> entry,
                              std::optional<std::string_view> value) {
  Registry& reg = registry();
  const std::string path = section_path(section);
  if (!entry) {
    // Removing a section that is not there leaves what the caller asked for.
    return reg.delete_tree(Hive::CurrentUser, path) || !reg.key_exists(Hive::CurrentUser, path);
  }
  if (!value) {
    // A failed delete still counts as success if the value cannot be found afterwards, so deleting
    // an absent entry returns true.
    return reg.delete_value(Hive::CurrentUser, path, *entry) ||
           !reg.get_value(Hive::CurrentUser, path, *entry);
  }
  return reg.set_value(Hive::CurrentUser, path, *entry, RegValue::string(std::string(*value)));
}

bool AppProfile::write_int(std::string_view section, std::string_view entry, int32_t value) {
  return registry().set_value(Hive::CurrentUser, section_path(section), entry,
                              RegValue::number(static_cast<uint32_t>(value)));
}

bool AppProfile::write_binary(std::string_view section, std::string_view entry,
                              std::span<const uint8_t> bytes) {
  return registry().set_value(Hive::CurrentUser, section_path(section), entry,
                              RegValue::binary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

std::vector<std::string> AppProfile::entries(std::string_view section) const {
  return registry().value_names(Hive::CurrentUser, section_path(section));
}

}  // namespace plat::store
