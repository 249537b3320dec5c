#include "platform/files/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/files/Wildcard.h"

namespace plat::files {

namespace {

std::optional<FolderEntry> read_entry(const std::string& folder, const std::string& name) {
  const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
  const auto status = file_status(path);
  if (!status) {
    // A dangling link still is an entry of the folder.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FolderEntry{name, kAttrArchive, 0, st.st_mtim.tv_sec};
  }
  uint32_t attributes = status->attributes;
  if (name == "." || name == "..") attributes &= ~kAttrHidden;
  return FolderEntry{name, attributes, status->size, status->modified};
}

}  // namespace

std::vector<FolderEntry> list_folder(std::string_view pattern, uint32_t attribute_filter) {
  std::vector<FolderEntry> entries;
  const std::string p = native_path(pattern);
  const size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
  if (folder.empty()) folder.assign(1, '/');
  const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  if (last.empty()) return entries;

  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  // Sorted by (rank, folded name, name): "." and ".." first, then the listing order.
  struct Keyed {
    int rank;
    std::string folded;
    std::string name;
    bool operator<(const Keyed& o) const {
      if (rank != o.rank) return rank < o.rank;
      if (folded != o.folded) return folded < o.folded;
      return name < o.name;
    }
  };
  std::vector<Keyed> keyed;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    // The root folder has no parent to list.
    if (name == ".." && folder == "/") continue;
    if (!wildcard_match(last, name)) continue;
    const int rank = name == "." ? 0 : name == ".." ? 1 : 2;
    keyed.push_back({rank, fold_case(name), std::move(name)});
  }
  ::closedir(dir);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& k : keyed) names.push_back(std::move(k.name));

  for (const std::string& name : names) {
    auto entry = read_entry(folder, name);
    if (!entry) continue;
    if (attribute_filter != 0 && (entry->attributes & attribute_filter) == 0) continue;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<std::string> list_names(std::string_view pattern, uint32_t attribute_filter) {
  std::vector<std::string> names;
  for (auto& entry : list_folder(pattern, attribute_filter)) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace plat::files
