/*
 * Reads one INI section into memory when constructed and answers later lookups from that copy,
 * without going back to the file. Values are unquoted and cut to the limit while loading, and
 * numbers are parsed at each request. Repeated keys stay in the stored list; lookups and the key
 * listing settle on the first of them.
 */
#include "tessark/VProfileSection.h"

#include <limits>

#include "platform/base/AsciiCase.h"
#include "platform/store/IniFile.h"

namespace {

std::string WithoutQuotes(std::string value) {
  // The length check keeps a lone quote character as it is, since it would otherwise match itself
  // as both ends. Only the outer pair goes: ''a'' becomes 'a'.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

VProfileSection::VProfileSection(const std::string& file, std::string_view section, size_t limit) {
  // An empty file name gives an empty section, so every lookup falls back to its default.
  if (file.empty()) return;
  plat::store::IniFile ini(file);
  for (auto& [key, value] : ini.section_entries(section)) {
    std::string text = WithoutQuotes(std::move(value));
    // Cutting comes after unquoting, so the quotes do not use up any of the limit.
    if (limit != 0) text = FirstCharacters(text, limit);
    entries_.emplace_back(std::move(key), std::move(text));
  }
}

const std::pair<std::string, std::string>* VProfileSection::Find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (plat::ascii_equal_ignoring_case(entry.first, key)) return &entry;
  }
  return nullptr;
}

bool VProfileSection::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string VProfileSection::Get(std::string_view key, std::string_view default_value) const {
  const auto* entry = Find(key);
  return entry ? entry->second : std::string(default_value);
}

int32_t VProfileSection::GetInt(std::string_view key, int32_t default_value) const {
  const auto* entry = Find(key);
  // A key that is present but has no digits gives 0; the default is for a missing key alone.
  return entry ? ParseInt(entry->second) : default_value;
}

std::vector<std::string> VProfileSection::Keys() const {
  std::vector<std::string> keys;
  for (const auto& entry : entries_) {
    bool seen = false;
    for (const auto& key : keys) seen = seen || plat::ascii_equal_ignoring_case(key, entry.first);
    if (!seen) keys.push_back(entry.first);
  }
  return keys;
}

std::string VProfileSection::FirstCharacters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < count; ++n) {
    // Steps over a lead byte and then its continuation bytes (10xxxxxx), so a multi-byte character
    // is never split: a count of 1 on a text starting with a two-byte letter keeps both bytes.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

int32_t VProfileSection::ParseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after every digit keeps the 64-bit value from overflowing however long the number
    // is. The cap applies before the sign, so the lowest result is -2147483647.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(negative ? -value : value);
}
