/*
 * Reads and writes single INI values, with each call building its own plat::store::IniFile for the
 * named file, so nothing is kept here between calls. Booleans and numbers are stored as plain
 * text. The string reader and writer form a pair: the marker one puts in front is what the other
 * takes off.
 */
#include "foundation/IniUtilities.h"

#include "platform/files/NameCase.h"
#include "platform/store/IniFile.h"

namespace {
constexpr std::string_view kQuotedMarker = "%QUOTED%";
}  // namespace

bool ReadIniBool(const std::string& section, const std::string& key, bool default_value,
                 const std::string& file) {
  const std::string text =
      plat::store::IniFile(file).get_string(section, key, default_value ? "Yes" : "No");
  // Text other than "Yes", such as "1" or "true", reads as false even when the default is true.
  return plat::files::equal_ignoring_case(text, "Yes");
}

bool WriteIniBool(const std::string& section, const std::string& key, bool value,
                  const std::string& file) {
  return plat::store::IniFile(file).write_string(section, key, value ? "Yes" : "No");
}

bool WriteIniInt(const std::string& section, const std::string& key, int32_t value,
                 const std::string& file) {
  return plat::store::IniFile(file).write_string(section, key, std::to_string(value));
}

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& default_value, const std::string& file) {
  std::string text = plat::store::IniFile(file).get_string(section, key, default_value);
  // One marker is removed at most, and a default that starts with it loses it too.
  if (text.starts_with(kQuotedMarker)) text.erase(0, kQuotedMarker.size());
  return text;
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file) {
  // The size test keeps a lone quotation mark from counting as both ends.
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return plat::store::IniFile(file).write_string(
      section, key, quoted ? std::string(kQuotedMarker) + value : value);
}

bool DeleteIniSection(const std::string& section, const std::string& file) {
  return plat::store::IniFile(file).delete_section(section);
}
