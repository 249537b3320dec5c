/*
 * Keeps one process-wide map from lower-cased file name to version block; the setter and the
 * lookup fold the name the same way, so "COMCTL32.DLL" and "Comctl32.dll" reach one entry.
 */
#include "platform/res/LibraryVersions.h"

#include <cctype>
#include <map>
#include <string>

namespace plat::res {

namespace {

std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::map<std::string, VersionInfo>& blocks() {
  // Built on first use, so a library can register during static initialisation.
  static std::map<std::string, VersionInfo> table;
  return table;
}

}  // namespace

void set_library_version(std::string_view file_name, VersionInfo version) {
  blocks()[folded(file_name)] = std::move(version);
}

const VersionInfo* library_version(std::string_view file_name) {
  const auto found = blocks().find(folded(file_name));
  return found == blocks().end() ? nullptr : &found->second;
}

}  // namespace plat::res
