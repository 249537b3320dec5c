#pragma once
// A program's own settings in its profile as it last read or wrote them, so that it writes back
// only what it changed itself: the person's other programs write the same entries, and an entry
// this program left as it read it keeps what another program stored meanwhile (a column width
// or a font chosen there is not undone by a program that ends later with the one it started
// with).
//
// Reads go through it and are noted; a write of a value equal to the one noted for its entry
// is skipped, any other is written and noted. An entry never read or written here is written.
// Names are found ignoring case, as the profile finds them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace plat::store {

class AppProfile;

class SettingsAsRead {
 public:
  int32_t get_int(const AppProfile& profile, std::string_view section, std::string_view entry,
                  int32_t default_value);
  std::string get_string(const AppProfile& profile, std::string_view section,
                         std::string_view entry, std::string_view default_value = {});

  // Notes a value as this program's as read: one it made of what it read (a default taken for
  // a missing entry, a list it parsed).
  void note_int(std::string_view section, std::string_view entry, int32_t value);
  void note_string(std::string_view section, std::string_view entry, std::string_view value);

  // True when the value needed no writing or was written.
  bool write_int(AppProfile& profile, std::string_view section, std::string_view entry,
                 int32_t value);
  bool write_string(AppProfile& profile, std::string_view section, std::string_view entry,
                    std::string_view value);

  // Whether the value differs from the one noted for the entry (or none is noted).
  bool changed_int(std::string_view section, std::string_view entry, int32_t value) const;
  bool changed_string(std::string_view section, std::string_view entry,
                      std::string_view value) const;

 private:
  static std::string key(std::string_view section, std::string_view entry);
  // Values as text: numbers and texts each marked so that neither passes for the other.
  std::map<std::string, std::string> noted_;
};

}  // namespace plat::store
