#pragma once
// The status of a file or folder: size, times and attributes, as the system's file helpers read
// them. Sizes are 64-bit; times are seconds since 1970-01-01 UTC.
//
// Linux keeps no creation time on every file system: the birth time is used where the kernel
// reports one, otherwise the time of the last status change stands in for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::files {

// Attribute bits, with the numbers the system's listing filters use.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;  // the name starts with "."
constexpr uint32_t kAttrFolder = 0x10;
constexpr uint32_t kAttrArchive = 0x20;  // every plain file carries it
// A folder's listing marks an entry that is neither a folder nor a plain file (a pipe, a device, a
// socket, a link that leads nowhere) with this besides kAttrArchive, so that a reader can tell it
// is no file to read without a look at the entry itself.
constexpr uint32_t kAttrSpecial = 0x40;

struct FileStatus {
  int64_t size = 0;
  int64_t created = 0;
  int64_t modified = 0;
  int64_t accessed = 0;
  uint32_t attributes = 0;
  std::string path;  // as asked, with "\" taken as a separator

  bool is_folder() const { return (attributes & kAttrFolder) != 0; }
};

// The status of a path (symbolic links followed); nothing when it cannot be read.
std::optional<FileStatus> file_status(std::string_view path);

}  // namespace plat::files
