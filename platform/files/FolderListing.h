#pragma once
// Listing the entries of a folder that match a wildcard pattern, in the order the system's
// callers rely on: "." and ".." first (when the pattern takes them), then the names in
// case-insensitive order, names that differ only in case by their bytes. The order is the same
// from one listing to the next whatever order the file system keeps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::files {

struct FolderEntry {
  std::string name;  // the bare name
  uint32_t attributes = 0;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970-01-01 UTC
};

// `pattern` is a folder and a last component that may hold wildcards ("/data/trials/*.c3d",
// "trials\\walk?.c3d"); a name without a folder lists the current folder. Entries whose attributes
// share a bit with `attribute_filter` are kept; a filter of 0 keeps every entry. A folder that
// cannot be read lists nothing.
std::vector<FolderEntry> list_folder(std::string_view pattern, uint32_t attribute_filter = 0);

// The bare names of list_folder, in the same order. Only a filter that asks for kAttrReadOnly
// looks at more than list_folder_kinds does.
std::vector<std::string> list_names(std::string_view pattern, uint32_t attribute_filter = 0);

// A folder's identity and the time its entries last changed.
struct FolderState {
  uint64_t inode = 0;
  int64_t modified_ns = 0;  // nanoseconds since 1970-01-01 UTC
};

// list_folder for callers that need only each entry's name and kind: the attributes are those of
// list_folder less kAttrReadOnly, with kAttrSpecial on entries that are no plain file; size and
// modified are 0. The kind comes from the folder's own
// listing, so a large folder costs one pass over it and no look at each entry (only links and
// entries of file systems that do not tell their kind are looked at). Nothing when the folder
// cannot be read. With `state`, the folder's state as it was just before its entries were read is
// put there, taken from the folder as opened (so a listing kept for later can be checked against
// the folder then).
std::optional<std::vector<FolderEntry>> list_folder_kinds(std::string_view pattern,
                                                          uint32_t attribute_filter = 0,
                                                          FolderState* state = nullptr);

}  // namespace plat::files
