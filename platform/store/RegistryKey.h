#pragma once
// An opened registry key: a hive and a key path in one registry, with the key's value and subkey
// operations. It holds no lock and no copy of the key; each call goes to the registry, so a key
// removed meanwhile makes reads give nothing and writes create it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/RegValue.h"
#include "platform/store/Registry.h"

namespace plat::store {

class RegistryKey {
 public:
  // The key when it exists.
  static std::optional<RegistryKey> open(Registry& registry, Hive hive, std::string_view path);
  // The key, made with any missing key above it; nothing when it cannot be made.
  static std::optional<RegistryKey> create(Registry& registry, Hive hive, std::string_view path);

  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }
  bool exists() const;

  std::optional<RegistryKey> open_subkey(std::string_view name) const;
  std::optional<RegistryKey> create_subkey(std::string_view name) const;
  bool delete_subkey(std::string_view name) const;
  bool delete_subtree(std::string_view name) const;
  std::vector<std::string> subkey_names() const;

  std::optional<RegValue> value(std::string_view name) const;
  std::vector<std::string> value_names() const;
  bool set_value(std::string_view name, const RegValue& value) const;
  bool delete_value(std::string_view name) const;

  // A string value's text; nothing when missing or of another kind.
  std::optional<std::string> string_value(std::string_view name) const;
  // A number value; nothing when missing or of another kind.
  std::optional<uint32_t> number_value(std::string_view name) const;

 private:
  RegistryKey(Registry& registry, Hive hive, std::string path);
  std::string child_path(std::string_view name) const;

  Registry* registry_;
  Hive hive_;
  std::string path_;
};

}  // namespace plat::store
