/*
 * Finds the entry on disk that a stored path means, trying the path as written before walking it
 * from the left, one component at a time. An exact entry wins at each step, and only a miss makes
 * the walk read the folder and compare folded names. The path found so far is the folder for the
 * next component, so one component without a match ends the search.
 */
#include "platform/files/CaseLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"

namespace plat::files {

namespace {

bool entry_exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a link that leads nowhere still counts as found.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry of `folder` that matches `name` ignoring case; the first in listing order.
std::optional<std::string> match_in_folder(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  const std::string wanted = fold_case(name);
  std::optional<std::string> best;
  while (dirent* e = ::readdir(dir)) {
    const std::string candidate = e->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (fold_case(candidate) != wanted) continue;
    // readdir gives entries in no fixed order; keeping the least by listing_less makes the choice
    // repeatable.
    if (!best || listing_less(candidate, *best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::optional<std::string> find_ignoring_case(std::string_view stored_path,
                                              std::string_view base_folder) {
  if (stored_path.empty()) return std::nullopt;
  std::string path = native_path(stored_path);
  if (path[0] != '/' && !base_folder.empty()) path = joined(native_path(base_folder), path);
  if (entry_exists(path)) return path;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    // Empty pieces are dropped, so "a//b/" gives just "a" and "b".
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }

  std::string found = path[0] == '/' ? "/" : "";
  for (const std::string& part : parts) {
    // These are kept as written, since match_in_folder skips both names.
    if (part == "." || part == "..") {
      found = joined(found, part);
      continue;
    }
    const std::string exact = joined(found, part);
    if (entry_exists(exact)) {
      found = exact;
      continue;
    }
    const auto match = match_in_folder(found, part);
    if (!match) return std::nullopt;
    found = joined(found, *match);
  }
  return found.empty() ? std::nullopt : std::optional<std::string>(found);
}

}  // namespace plat::files
