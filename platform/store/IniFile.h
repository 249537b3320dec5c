#pragma once
// INI files under the private-profile rules the system's records were written with:
// - "[section]" lines open sections, "key=value" lines hold values, lines starting with ";" are
//   comments; section and key names are trimmed and found ignoring case, the first match wins;
// - a value read is trimmed, and one pair of matching quotes around it (" or ') is removed;
// - a missing value gives the default, with trailing blanks removed;
// - a null key removes the whole section, a null value removes the key's line and nothing else;
// - nothing is cached: every call reads the file as it is on disk now, so another process's (or
//   another object's) writes are seen by the next read;
// - the file holds Windows-1252 text (a file that starts with a UTF-8 byte-order mark is read and
//   written as UTF-8); texts in memory are UTF-8. Characters outside the code page are written
//   as "?".
// A write changes only the lines it concerns, keeps the file's line ends, and replaces the file
// atomically under a lock on its folder. A path without a folder names a file in the program's
// configuration folder ($XDG_CONFIG_HOME/korvath); a "\" in a path is a separator, and a file not
// found exactly is looked up again ignoring case.
//
// Writes refuse texts that would break the file's structure: line breaks or NULs anywhere, "=" in
// a key, "]" in a section name, and a key or section name that is empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/AtomicFile.h"

namespace plat::store {

class IniFile {
 public:
  explicit IniFile(std::string_view path);

  // The folder of files named without a folder.
  static std::string default_folder();

  // The path as given, in native form (a bare name placed in the default folder).
  const std::string& path() const { return path_; }
  // The file reads and writes go to: the path, or the file that matches it ignoring case.
  std::string resolved_path() const;

  // A null section gives every section name, a null key every key name of the section, each
  // followed by a NUL ("a\0b\0"; empty when there is none).
  std::string get_string(std::optional<std::string_view> section,
                         std::optional<std::string_view> key,
                         std::string_view default_value = {}) const;
  // The value's leading decimal number with an optional sign (0 when it has no digits); the
  // default when the key is missing.
  int32_t get_int(std::string_view section, std::string_view key, int32_t default_value) const;

  std::vector<std::string> section_names() const;
  std::vector<std::string> key_names(std::string_view section) const;
  // The key=value lines of a section in file order, values trimmed but with their quotes.
  std::vector<std::pair<std::string, std::string>> section_entries(std::string_view section) const;

  // A null key removes the section; a null value removes the key. Creates the file (not its
  // folder) when needed. Removing what is not there succeeds and writes nothing. With all three
  // null there is nothing to flush, and it succeeds.
  bool write_string(std::optional<std::string_view> section, std::optional<std::string_view> key,
                    std::optional<std::string_view> value);
  bool write_int(std::string_view section, std::string_view key, int32_t value);
  // Several keys' values (a null value removes the key) in one rewrite of the file, each as
  // write_string would write it. One that write_string would refuse is left out and makes the
  // result false; the others are still written.
  struct Write {
    std::string section;
    std::string key;
    std::optional<std::string> value;
  };
  bool write_strings(const std::vector<Write>& writes);
  // As write_strings, but a file that does not exist is not made: it stays missing and the
  // result is false. With Flush::kRenameOnly the rewrite is not flushed to disk (AtomicFile.h).
  bool update_strings(const std::vector<Write>& writes, Flush flush = Flush::kDurable);
  // Replaces every line of a section by the entries, creating the section when missing.
  bool write_section(std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& entries);
  bool delete_section(std::string_view section) {
    return write_string(section, std::nullopt, std::nullopt);
  }
  bool delete_key(std::string_view section, std::string_view key) {
    return write_string(section, key, std::nullopt);
  }

 private:
  bool edit_strings(const std::vector<Write>& writes, bool create, Flush flush = Flush::kDurable);

  std::string path_;
};

}  // namespace plat::store
