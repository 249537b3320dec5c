#pragma once
// The application profile: a program's settings in the current user's registry, under the key
// "Software\<company key>\<program>", one subkey per section ("Preferences", "Recent File List",
// bar layouts) and one value per entry. Numbers are 32-bit registry numbers, texts strings, and
// blobs (saved bar state, window placements) binary values.
//
// Reads give the default when the entry is missing or holds another kind of value. Writes go
// straight to the registry and report failure by their result.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::store {

class Registry;

class AppProfile {
 public:
  // `registry` null: the registry of the environment at each call (Registry::current()).
  AppProfile(std::string company_key, std::string program, Registry* registry = nullptr);

  const std::string& company_key() const { return company_key_; }
  const std::string& program() const { return program_; }
  // "Software\<company key>\<program>".
  std::string key_path() const;
  // The registry key of a section.
  std::string section_path(std::string_view section) const;

  std::string get_string(std::string_view section, std::string_view entry,
                         std::string_view default_value = {}) const;
  int32_t get_int(std::string_view section, std::string_view entry, int32_t default_value) const;
  std::optional<std::vector<uint8_t>> get_binary(std::string_view section,
                                                 std::string_view entry) const;

  // A null entry removes the whole section; a null value removes the entry.
  bool write_string(std::string_view section, std::optional<std::string_view> entry,
                    std::optional<std::string_view> value);
  bool write_int(std::string_view section, std::string_view entry, int32_t value);
  bool write_binary(std::string_view section, std::string_view entry,
                    std::span<const uint8_t> bytes);

  // The entry names of a section, in the order they were made.
  std::vector<std::string> entries(std::string_view section) const;

  Registry& registry() const;

 private:
  std::string company_key_;
  std::string program_;
  Registry* registry_;
};

}  // namespace plat::store
