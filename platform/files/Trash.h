#pragma once
// The trash, where the system's "delete with undo" puts files and folders. Linux has no recycle
// bin; the desktop's trash takes its place, in the freedesktop.org layout: the home trash at
// $XDG_DATA_HOME/Trash (else ~/.local/share/Trash), the entry itself under files/ and a record of
// where it came from and when under info/<name>.trashinfo, so desktop file managers show and
// restore what the system put there, and the system restores what they put there.
//
// Only the home trash is used. An entry on another file system is copied into it and the original
// removed, so the entry still can be restored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::files {

struct TrashItem {
  std::string trash_name;     // the entry's name under files/
  std::string original_path;  // absolute
  std::string deletion_date;  // local time, "YYYY-MM-DDThh:mm:ss"
};

class Trash {
 public:
  // The home trash of the current environment.
  Trash();
  // A trash at the given folder (the one holding files/ and info/).
  explicit Trash(std::string folder);

  static std::string home_trash_folder();

  const std::string& folder() const { return folder_; }

  // Moves a file or folder (a link is moved itself, never followed) into the trash. Nothing when
  // the path does not exist, holds the trash itself, or cannot be moved; the path then stays.
  std::optional<TrashItem> move_to_trash(std::string_view path);

  // Every entry with a readable record, in listing order of their trash names.
  std::vector<TrashItem> items() const;

  // Puts an entry back at its original path, creating missing folders on the way. Fails, and
  // keeps the entry in the trash, when something already exists at that path.
  bool restore(std::string_view trash_name);

  // Removes an entry and its record for good.
  bool erase(std::string_view trash_name);

 private:
  std::string files_folder() const { return folder_ + "/files"; }
  std::string info_folder() const { return folder_ + "/info"; }
  std::optional<TrashItem> read_item(const std::string& trash_name) const;

  std::string folder_;
};

}  // namespace plat::files
