/*
 * Sends each read and write to one of two places by its path: the profile in use when the path is
 * empty, otherwise an IniFile made for that single call.
 */
#include "prefstore/VPreferenceStorage.h"

#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"

namespace {
plat::store::AppProfile* g_installed = nullptr;
}

// Looks at the installed pointer on each call, so SetProfile takes effect from the next read or
// write. The default profile is built on the first call, even when another is installed.
plat::store::AppProfile& VPreferenceStorage::Profile() {
  static plat::store::AppProfile authoring(kCompanyKey, "Korvath");
  return g_installed ? *g_installed : authoring;
}

void VPreferenceStorage::SetProfile(plat::store::AppProfile* profile) { g_installed = profile; }

// Cuts only where a character starts, so a multi-byte sequence is not split: two characters of
// "aéb" are the three bytes of "aé". A text with no more than count characters comes back whole.
std::string VPreferenceStorage::FirstCharacters(std::string_view text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::string VPreferenceStorage::ReadString(std::string_view ini_path, std::string_view section,
                                           std::string_view name, std::string_view default_value,
                                           size_t ini_limit) {
  if (ini_path.empty()) return Profile().get_string(section, name, default_value);
  std::string value = plat::store::IniFile(ini_path).get_string(section, name, default_value);
  // The limit also cuts the default when the file lacks the value.
  return ini_limit ? FirstCharacters(value, ini_limit) : value;
}

int32_t VPreferenceStorage::ReadInt(std::string_view ini_path, std::string_view section,
                                    std::string_view name, int32_t default_value) {
  if (ini_path.empty()) return Profile().get_int(section, name, default_value);
  return plat::store::IniFile(ini_path).get_int(section, name, default_value);
}

bool VPreferenceStorage::WriteString(std::string_view ini_path, std::string_view section,
                                     std::string_view name, std::string_view value) {
  if (ini_path.empty()) return Profile().write_string(section, name, value);
  return plat::store::IniFile(ini_path).write_string(section, name, value);
}

bool VPreferenceStorage::WriteInt(std::string_view ini_path, std::string_view section,
                                  std::string_view name, int32_t value) {
  if (ini_path.empty()) return Profile().write_int(section, name, value);
  return plat::store::IniFile(ini_path).write_int(section, name, value);
}
