#pragma once
// File and folder operations of the system: tests, copy, move, delete, folders, free space and
// temporary names. Every call reports failure by its result and never throws.
//
// A "\" in a path is taken as a separator, as the system's records and users write it; the
// native form uses "/".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat::files {

// The path with every "\" turned into "/".
std::string native_path(std::string_view path);

bool path_exists(std::string_view path);
bool file_exists(std::string_view path);    // a plain file (or a link to one)
bool folder_exists(std::string_view path);  // a folder (or a link to one)
bool is_readable(std::string_view path);
bool is_writable(std::string_view path);

// Sets the owner's read and write permission; group and others keep theirs.
bool set_access(std::string_view path, bool readable, bool writable);

// Whether two files (links followed) hold the same bytes; false when either is no plain file or
// cannot be read. `a` and `b` are taken as they are (no "\" conversion).
bool same_contents(std::string_view a, std::string_view b);

// Copies a plain file with its permissions. Without `overwrite` an existing target fails the copy
// and stays untouched. The copy is written beside the target and renamed onto it, so a failed copy
// never leaves a partial target behind.
bool copy_file(std::string_view from, std::string_view to, bool overwrite);

// A file written new beside its target and renamed onto it in one step once it is whole and on the
// disk: a reader sees the old content or the new, and a write that fails leaves the old file as it
// was. Whatever stands at the target, a symbolic link or a name of a file with other names too, is
// replaced by the new file, never written through, so a save never reaches a file elsewhere.
// Failures leave their reason in errno.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // a new file that was not put in place is removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file in the target's folder, which must exist.
  bool create(std::string_view target);
  bool write(const char* data, size_t size);
  // Puts the file in place: an existing plain file's permissions carry over, a new one gets
  // 0666 less the umask. False, the target untouched, when any step failed.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool failed_ = false;
};

// The bytes as the whole file at `path`, through a FileReplacement.
bool replace_file(std::string_view path, std::string_view bytes);

// Test seam "full disk": the next FileReplacement fails its writes with ENOSPC once it has
// written `bytes_before_full` bytes. Used once, then disarmed.
class DiskFullSeam {
 public:
  explicit DiskFullSeam(size_t bytes_before_full);
  ~DiskFullSeam();
  DiskFullSeam(const DiskFullSeam&) = delete;
  DiskFullSeam& operator=(const DiskFullSeam&) = delete;

  // True once a write found the disk full.
  bool fired() const;
};

// Moves (renames) a file or folder. Without `overwrite` an existing target fails the move. Across
// file systems a plain file is copied and the original removed.
bool move_file(std::string_view from, std::string_view to, bool overwrite = false);

// Asked for each file or link of the source whose name the target folder holds already (the
// source's path, the target's): true replaces it, false keeps it.
using ReplaceExisting = std::function<bool(const std::string& from, const std::string& to)>;

// Copies the entries of a folder into another (made when missing), replacing files of the same
// names there (those `replace` keeps excepted): its plain files, and with `with_subfolders` its
// subfolders with all they hold. Links are copied as links. A link in the target, the target
// itself or one of its folders, is never written through: the copy stops there. Stops at the
// first entry that cannot be copied. A target inside the source is refused.
bool copy_folder(std::string_view from, std::string_view to, bool with_subfolders,
                 const ReplaceExisting& replace = {});

// Removes a file (not a folder).
bool delete_file(std::string_view path);

// Creates one folder; its parent must exist.
bool make_folder(std::string_view path);
// Creates the folder and every missing one above it. True when the folder exists afterwards.
bool make_folders(std::string_view path);
// Removes an empty folder.
bool remove_folder(std::string_view path);
// Removes a folder with everything in it. Links are removed, never followed.
bool remove_folder_tree(std::string_view path);

// Bytes available to this user on the file system holding the path; nothing when unknown.
std::optional<uint64_t> free_disk_space(std::string_view path);

// The folder for temporary files: $TMPDIR when set, else /tmp. No final separator.
std::string temp_folder();

// Creates a new empty file with a unique name in the folder: the first three characters of the
// prefix, six unique characters and ".tmp". Returns its path; nothing when it cannot be made.
std::optional<std::string> make_temp_file(std::string_view folder, std::string_view prefix);

// The process's current folder.
std::string current_folder();

// Writes all the bytes to a file descriptor, again after an interrupted call; false on an error.
bool write_all(int fd, const char* data, size_t size);

}  // namespace plat::files
