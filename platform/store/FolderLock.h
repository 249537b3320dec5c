#pragma once
// An exclusive lock on a folder, shared by every process and thread that rewrites a stored file
// in it (the registry's hives, INI files). The lock is the kernel's advisory lock on the folder
// itself, so no lock file is left beside the files, and it is released when its holder exits.
//
// A holder keeps it only while it reads and rewrites its files, never while it waits for a
// person; a waiter that cannot count on that gives a bound.

#include <chrono>
#include <string>
#include <string_view>

namespace plat::store {

class FolderLock {
 public:
  // Blocks until the lock is held; locked() is false when the folder cannot be opened.
  explicit FolderLock(std::string_view folder);
  // Waits at most `wait` for the lock; timed_out() tells a lock that another holder kept for
  // that long from a folder that cannot be opened.
  FolderLock(std::string_view folder, std::chrono::milliseconds wait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return fd_ >= 0; }
  bool timed_out() const { return timed_out_; }

 private:
  int fd_ = -1;
  bool timed_out_ = false;
};

// The folder of a file path ("." for a bare name).
std::string folder_of(std::string_view path);

}  // namespace plat::store
