/*
 * Reads size, times and type with one statx call, then adds what that call does not tell: whether
 * this process may write to the path, and whether its last name marks it as hidden. When statx
 * fails there is no status at all.
 */
#include "platform/files/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileSystem.h"

namespace plat::files {

namespace {

std::string_view base_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<FileStatus> file_status(std::string_view path) {
  if (path.empty()) return std::nullopt;
  FileStatus status;
  status.path = native_path(path);
  struct statx sx {};
  if (statx(AT_FDCWD, status.path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return std::nullopt;
  }
  status.size = static_cast<int64_t>(sx.stx_size);
  status.modified = sx.stx_mtime.tv_sec;
  status.accessed = sx.stx_atime.tv_sec;
  // The mask tells whether the file system supplied a birth time; without the test an absent one
  // would read as 0.
  status.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
  if (S_ISDIR(sx.stx_mode)) {
    status.attributes |= kAttrFolder;
  } else {
    status.attributes |= kAttrArchive;
  }
  if (access(status.path.c_str(), W_OK) != 0) status.attributes |= kAttrReadOnly;
  const std::string_view name = base_name(status.path);
  if (name.size() > 1 && name[0] == '.' && name != "..") status.attributes |= kAttrHidden;
  return status;
}

}  // namespace plat::files
