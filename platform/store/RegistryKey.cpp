/*
 * Passes each key operation on to the registry with the stored hive and path. Subkeys are reached
 * by joining a name to the path and sending the result through the same open and create calls, and
 * the typed reads filter what value() returns by its kind.
 */
#include "platform/store/RegistryKey.h"

namespace plat::store {

RegistryKey::RegistryKey(Registry& registry, Hive hive, std::string path)
    : registry_(&registry), hive_(hive), path_(std::move(path)) {}

std::optional<RegistryKey> RegistryKey::open(Registry& registry, Hive hive, std::string_view path) {
  if (!registry.key_exists(hive, path)) return std::nullopt;
  return RegistryKey(registry, hive, std::string(path));
}

std::optional<RegistryKey> RegistryKey::create(Registry& registry, Hive hive,
                                               std::string_view path) {
  if (!registry.create_key(hive, path)) return std::nullopt;
  return RegistryKey(registry, hive, std::string(path));
}

std::string RegistryKey::child_path(std::string_view name) const {
  // With an empty path the name stands alone, without a leading backslash: "" and "Fonts" give
  // "Fonts", while "Software" and "Fonts" give "Software\Fonts".
  return path_.empty() ? std::string(name) : path_ + "\\" + std::string(name);
}

bool RegistryKey::exists() const { return registry_->key_exists(hive_, path_); }

std::optional<RegistryKey> RegistryKey::open_subkey(std::string_view name) const {
  return open(*registry_, hive_, child_path(name));
}

std::optional<RegistryKey> RegistryKey::create_subkey(std::string_view name) const {
  return create(*registry_, hive_, child_path(name));
}

bool RegistryKey::delete_subkey(std::string_view name) const {
  // An empty name is refused before the registry is asked, since child_path would turn it into the
  // key's own path with a backslash at its end, or into an empty path.
  return !name.empty() && registry_->delete_key(hive_, child_path(name));
}

bool RegistryKey::delete_subtree(std::string_view name) const {
  return !name.empty() && registry_->delete_tree(hive_, child_path(name));
}

std::vector<std::string> RegistryKey::subkey_names() const {
  return registry_->subkey_names(hive_, path_);
}

std::optional<RegValue> RegistryKey::value(std::string_view name) const {
  return registry_->get_value(hive_, path_, name);
}

std::vector<std::string> RegistryKey::value_names() const {
  return registry_->value_names(hive_, path_);
}

bool RegistryKey::set_value(std::string_view name, const RegValue& value) const {
  return registry_->set_value(hive_, path_, name, value);
}

bool RegistryKey::delete_value(std::string_view name) const {
  return registry_->delete_value(hive_, path_, name);
}

std::optional<std::string> RegistryKey::string_value(std::string_view name) const {
  auto v = value(name);
  // A value of another kind is not converted: the caller gets the same nothing as for a missing
  // one.
  if (!v || v->type() != ValueType::String) return std::nullopt;
  return v->text();
}

std::optional<uint32_t> RegistryKey::number_value(std::string_view name) const {
  auto v = value(name);
  if (!v || v->type() != ValueType::Number) return std::nullopt;
  return v->number();
}

}  // namespace plat::store
