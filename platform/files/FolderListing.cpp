#include "platform/files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/files/Wildcard.h"

namespace plat::files {

namespace {

// fold_case of an ASCII character.
char ascii_fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// A folder's entries that match the pattern's last component, in listing order, with the kind
// the folder's listing gave each. Each entry is then looked at relative to the open folder, so
// that no path is walked again from the root. The folder is read straight into a block on the
// stack: a listing costs the folder's open, its reads and its close, and no buffer of the heap.
class Listing {
 public:
  struct Name {
    std::string name;
    // The folded name, for a name with bytes beyond ASCII; an ASCII name folds as it is compared.
    std::string folded;
    unsigned char type;
    uint8_t rank;  // "." and ".." first
    bool ascii;

    // The folded text's byte at `i` and its length.
    unsigned char folded_at(size_t i) const {
      return ascii ? static_cast<unsigned char>(ascii_fold(name[i]))
                   : static_cast<unsigned char>(folded[i]);
    }
    size_t folded_size() const { return ascii ? name.size() : folded.size(); }

    // By folded text, then by bytes: the order of listing_less, without a folded copy of each
    // ASCII name.
    bool operator<(const Name& o) const {
      if (rank != o.rank) return rank < o.rank;
      const size_t n = std::min(folded_size(), o.folded_size());
      for (size_t i = 0; i < n; ++i) {
        const unsigned char x = folded_at(i);
        const unsigned char y = o.folded_at(i);
        if (x != y) return x < y;
      }
      if (folded_size() != o.folded_size()) return folded_size() < o.folded_size();
      return name < o.name;
    }
  };

  Listing(std::string_view pattern, FolderState* state) {
    const std::string p = native_path(pattern);
    const size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    if (folder.empty()) folder.assign(1, '/');
    const std::string_view last =
        slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
    if (last.empty()) return;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (state != nullptr) {
      struct stat st {};
      if (::fstat(fd_, &st) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      state->inode = st.st_ino;
      state->modified_ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    const bool at_root = folder == "/";
    const bool every_name = last == "*";
    alignas(8) char block[32768];
    for (;;) {
      const ssize_t got = ::getdents64(fd_, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      size_t count = 0;
      for (ssize_t at = 0; at < got; at += reinterpret_cast<const dirent64*>(block + at)->d_reclen)
        ++count;
      names_.reserve(names_.size() + count);
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const dirent64*>(block + at);
        at += e->d_reclen;
        if (e->d_ino == 0) continue;  // an entry being removed
        const std::string_view name(e->d_name);
        // The root folder has no parent to list.
        if (at_root && name == "..") continue;
        if (!every_name && !wildcard_match(last, name)) continue;
        const uint8_t rank = name == "." ? 0 : name == ".." ? 1 : 2;
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        names_.push_back(
            {std::string(name), ascii ? std::string() : fold_case(name), e->d_type, rank, ascii});
      }
    }
    std::sort(names_.begin(), names_.end());
  }
  ~Listing() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool opened() const { return fd_ >= 0; }
  std::vector<Name>& names() { return names_; }

  // The entry as list_folder gives it; nothing when it is gone.
  std::optional<FolderEntry> full(const Name& n) const {
    const int fd = fd_;
    struct statx sx {};
    if (::statx(fd, n.name.c_str(), 0, STATX_BASIC_STATS, &sx) != 0) {
      // A dangling link still is an entry of the folder.
      struct stat st {};
      if (::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
      return FolderEntry{n.name, kAttrArchive | kAttrSpecial, 0, st.st_mtim.tv_sec};
    }
    uint32_t attributes = S_ISDIR(sx.stx_mode) ? kAttrFolder : kAttrArchive;
    if (!S_ISDIR(sx.stx_mode) && !S_ISREG(sx.stx_mode)) attributes |= kAttrSpecial;
    if (::faccessat(fd, n.name.c_str(), W_OK, 0) != 0) attributes |= kAttrReadOnly;
    if (hidden(n.name)) attributes |= kAttrHidden;
    return FolderEntry{n.name, attributes, static_cast<int64_t>(sx.stx_size), sx.stx_mtime.tv_sec};
  }

  // The entry's name (taken from the listing) and kind; nothing when it is gone.
  std::optional<FolderEntry> kind(Name& n) const {
    bool folder = n.type == DT_DIR;
    bool plain = n.type == DT_REG;
    if (n.type == DT_UNKNOWN || n.type == DT_LNK) {
      // Links are followed, as a full look follows them; a link that leads nowhere is no file
      // to read.
      struct stat st {};
      const int fd = fd_;
      if (::fstatat(fd, n.name.c_str(), &st, 0) == 0) {
        folder = S_ISDIR(st.st_mode);
        plain = S_ISREG(st.st_mode);
      } else if (::fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
      }
    }
    uint32_t attributes = folder ? kAttrFolder : kAttrArchive;
    if (!folder && !plain) attributes |= kAttrSpecial;
    if (hidden(n.name)) attributes |= kAttrHidden;
    return FolderEntry{std::move(n.name), attributes, 0, 0};
  }

 private:
  static bool hidden(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
  }

  int fd_ = -1;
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
  Listing listing(pattern, nullptr);
  if (!listing.opened()) return {};
  return entries_of(listing, attribute_filter,
                    [&](const Listing::Name& name) { return listing.full(name); });
}

std::optional<std::vector<FolderEntry>> list_folder_kinds(std::string_view pattern,
                                                          uint32_t attribute_filter,
                                                          FolderState* state) {
  Listing listing(pattern, state);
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
