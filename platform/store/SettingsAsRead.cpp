/*
 * Keeps a text form of the value last read, noted or written for each entry and compares new
 * values with it to decide whether the profile is written at all. Reads fill the map and
 * successful writes renew it, so a read spares a write only when it comes first.
 */
#include "platform/store/SettingsAsRead.h"

#include "platform/files/NameCase.h"
#include "platform/store/AppProfile.h"

namespace plat::store {

namespace {

// The number 5 is kept as #5 and the text 5 with a quote before it, so changing an entry from one
// kind to the other counts as a change.
std::string number_text(int32_t value) { return "#" + std::to_string(value); }
std::string text_text(std::string_view value) { return "\"" + std::string(value); }

}  // namespace

std::string SettingsAsRead::key(std::string_view section, std::string_view entry) {
  // The line break keeps the two names apart: "ab" with "c" and "a" with "bc" would otherwise
  // share one key.
  return files::fold_case(section) + '\n' + files::fold_case(entry);
}

int32_t SettingsAsRead::get_int(const AppProfile& profile, std::string_view section,
                                std::string_view entry, int32_t default_value) {
  const int32_t value = profile.get_int(section, entry, default_value);
  // A default given for a missing entry is noted too, so writing that same default later is
  // skipped.
  noted_[key(section, entry)] = number_text(value);
  return value;
}

std::string SettingsAsRead::get_string(const AppProfile& profile, std::string_view section,
                                       std::string_view entry, std::string_view default_value) {
  std::string value = profile.get_string(section, entry, default_value);
  noted_[key(section, entry)] = text_text(value);
  return value;
}

void SettingsAsRead::note_int(std::string_view section, std::string_view entry, int32_t value) {
  noted_[key(section, entry)] = number_text(value);
}

void SettingsAsRead::note_string(std::string_view section, std::string_view entry,
                                 std::string_view value) {
  noted_[key(section, entry)] = text_text(value);
}

bool SettingsAsRead::changed_int(std::string_view section, std::string_view entry,
                                 int32_t value) const {
  const auto found = noted_.find(key(section, entry));
  return found == noted_.end() || found->second != number_text(value);
}

bool SettingsAsRead::changed_string(std::string_view section, std::string_view entry,
                                    std::string_view value) const {
  const auto found = noted_.find(key(section, entry));
  return found == noted_.end() || found->second != text_text(value);
}

bool SettingsAsRead::write_int(AppProfile& profile, std::string_view section,
                               std::string_view entry, int32_t value) {
  if (!changed_int(section, entry, value)) return true;
  // A failed write returns before the value is noted, so the next call with the same value tries
  // again.
  if (!profile.write_int(section, entry, value)) return false;
  noted_[key(section, entry)] = number_text(value);
  return true;
}

bool SettingsAsRead::write_string(AppProfile& profile, std::string_view section,
                                  std::string_view entry, std::string_view value) {
  if (!changed_string(section, entry, value)) return true;
  if (!profile.write_string(section, entry, value)) return false;
  noted_[key(section, entry)] = text_text(value);
  return true;
}

}  // namespace plat::store
