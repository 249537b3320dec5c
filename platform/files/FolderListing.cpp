#include "platform/files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/files/Wildcard.h"

namespace plat::files {

namespace {

// A folder's entries that match the pattern's last component, in listing order, with the kind
// the folder's listing gave each. Each entry is then looked at relative to the open folder, so
// that no path is walked again from the root.
class Listing {
 public:
  struct Name {
    int rank;  // "." and ".." first
    std::string folded;
    std::string name;
    unsigned char type;
    bool operator<(const Name& o) const {
      if (rank != o.rank) return rank < o.rank;
      if (folded != o.folded) return folded < o.folded;
      return name < o.name;
    }
  };

  explicit Listing(std::string_view pattern) {
    const std::string p = native_path(pattern);
    const size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    if (folder.empty()) folder.assign(1, '/');
    const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    if (last.empty()) return;
    dir_ = ::opendir(folder.c_str());
    if (dir_ == nullptr) return;
    const bool at_root = folder == "/";
    while (const dirent* e = ::readdir(dir_)) {
      std::string name = e->d_name;
      // The root folder has no parent to list.
      if (at_root && name == "..") continue;
      if (!wildcard_match(last, name)) continue;
      const int rank = name == "." ? 0 : name == ".." ? 1 : 2;
      names_.push_back({rank, fold_case(name), std::move(name), e->d_type});
    }
    std::sort(names_.begin(), names_.end());
  }
  ~Listing() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool opened() const { return dir_ != nullptr; }
  std::vector<Name>& names() { return names_; }

  // The entry as list_folder gives it; nothing when it is gone.
  std::optional<FolderEntry> full(const Name& n) const {
    const int fd = ::dirfd(dir_);
    struct statx sx {};
    if (::statx(fd, n.name.c_str(), 0, STATX_BASIC_STATS, &sx) != 0) {
      // A dangling link still is an entry of the folder.
      struct stat st {};
      if (::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
      return FolderEntry{n.name, kAttrArchive, 0, st.st_mtim.tv_sec};
    }
    uint32_t attributes = S_ISDIR(sx.stx_mode) ? kAttrFolder : kAttrArchive;
    if (::faccessat(fd, n.name.c_str(), W_OK, 0) != 0) attributes |= kAttrReadOnly;
    if (hidden(n.name)) attributes |= kAttrHidden;
    return FolderEntry{n.name, attributes, static_cast<int64_t>(sx.stx_size), sx.stx_mtime.tv_sec};
  }

  // The entry's name (taken from the listing) and kind; nothing when it is gone.
  std::optional<FolderEntry> kind(Name& n) const {
    bool folder = n.type == DT_DIR;
    if (n.type == DT_UNKNOWN || n.type == DT_LNK) {
      // Links are followed, as a full look follows them.
      struct stat st {};
      const int fd = ::dirfd(dir_);
      if (::fstatat(fd, n.name.c_str(), &st, 0) == 0) {
        folder = S_ISDIR(st.st_mode);
      } else if (::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
      }
    }
    uint32_t attributes = folder ? kAttrFolder : kAttrArchive;
    if (hidden(n.name)) attributes |= kAttrHidden;
    return FolderEntry{std::move(n.name), attributes, 0, 0};
  }

 private:
  static bool hidden(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
  }

  DIR* dir_ = nullptr;
  std::vector<Name> names_;
};

template <typename Look>
std::vector<FolderEntry> entries_of(Listing& listing, uint32_t attribute_filter, Look look) {
  std::vector<FolderEntry> entries;
  entries.reserve(listing.names().size());
  for (Listing::Name& name : listing.names()) {
    auto entry = look(name);
    if (!entry) continue;
    if (attribute_filter != 0 && (entry->attributes & attribute_filter) == 0) continue;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

std::vector<FolderEntry> list_folder(std::string_view pattern, uint32_t attribute_filter) {
  Listing listing(pattern);
  if (!listing.opened()) return {};
  return entries_of(listing, attribute_filter,
                    [&](const Listing::Name& name) { return listing.full(name); });
}

std::optional<std::vector<FolderEntry>> list_folder_kinds(std::string_view pattern,
                                                          uint32_t attribute_filter) {
  Listing listing(pattern);
  if (!listing.opened()) return std::nullopt;
  return entries_of(listing, attribute_filter,
                    [&](Listing::Name& name) { return listing.kind(name); });
}

std::vector<std::string> list_names(std::string_view pattern, uint32_t attribute_filter) {
  std::vector<FolderEntry> entries;
  if (attribute_filter & kAttrReadOnly) {
    entries = list_folder(pattern, attribute_filter);
  } else {
    entries = list_folder_kinds(pattern, attribute_filter).value_or(std::vector<FolderEntry>());
  }
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto& entry : entries) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace plat::files
