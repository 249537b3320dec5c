#pragma once
// One section of a profile (INI) file, read once: the keys in file order with their values as
// the system's private-profile reader gives them (trimmed, one pair of matching quotes removed,
// the first of equal keys wins, names found ignoring case). The type definitions read each of
// their sections through one of these instead of reopening the file for every key.
//
// `limit` cuts every value to that many characters (0: whole values), as the fixed read
// buffers of the definition readers do.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class VProfileSection {
 public:
  VProfileSection(const std::string& file, std::string_view section, size_t limit = 0);

  bool Has(std::string_view key) const;
  std::string Get(std::string_view key, std::string_view default_value = {}) const;
  // The value's leading decimal number with an optional sign (0 without digits); the default
  // when the key is missing.
  int32_t GetInt(std::string_view key, int32_t default_value) const;
  // Every key name in file order (a repeated key once).
  std::vector<std::string> Keys() const;
  bool Empty() const { return entries_.empty(); }

  // The first `count` characters of a UTF-8 text.
  static std::string FirstCharacters(std::string_view text, size_t count);
  // A private-profile number: leading blanks, an optional sign, then decimal digits.
  static int32_t ParseInt(std::string_view text);

 private:
  const std::pair<std::string, std::string>* Find(std::string_view key) const;

  std::vector<std::pair<std::string, std::string>> entries_;
};
