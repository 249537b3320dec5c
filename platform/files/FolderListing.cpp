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
  if (folder.empty()) folder = "/";
  const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  if (last.empty()) return entries;

  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // The root folder has no parent to list.
    if (name == ".." && folder == "/") continue;
    if (wildcard_match(last, name)) names.push_back(name);
  }
  ::closedir(dir);

  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int rank_a = a == "." ? 0 : a == ".." ? 1 : 2;
    const int rank_b = b == "." ? 0 : b == ".." ? 1 : 2;
    if (rank_a != rank_b) return rank_a < rank_b;
    return listing_less(a, b);
  });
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
