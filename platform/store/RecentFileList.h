#pragma once
// The recent-file list of a program: the last files opened, newest first, kept in the application
// profile's section "Recent File List" as the entries "File1", "File2", ... A file opened again
// moves to the front instead of taking a second place.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::store {

class AppProfile;

class RecentFileList {
 public:
  static constexpr std::string_view kSection = "Recent File List";
  static constexpr std::string_view kEntryPrefix = "File";

  RecentFileList(AppProfile& profile, size_t capacity);

  // Replaces the list by the profile's entries (File1 to File<capacity>; empty ones are skipped).
  void read();
  // Replaces the profile's section by the list.
  bool write() const;

  // Puts a path at the front, dropping an entry that names the same file ("\" and "/" alike) and
  // the oldest entry when the list is full.
  void add(std::string_view path);
  // Removes the entry at an index; an index past the end changes nothing.
  void remove(size_t index);

  const std::vector<std::string>& paths() const { return paths_; }
  size_t capacity() const { return capacity_; }

 private:
  AppProfile& profile_;
  size_t capacity_;
  std::vector<std::string> paths_;
};

}  // namespace plat::store
