#pragma once
// An exclusive lock on a folder, shared by every process and thread that rewrites a stored file
// in it (the registry's hives, INI files). The lock is the kernel's advisory lock on the folder
// itself, so no lock file is left beside the files, and it is released when its holder exits.

#include <string>
#include <string_view>

namespace plat::store {

class FolderLock {
 public:
  // Blocks until the lock is held; locked() is false when the folder cannot be opened.
  explicit FolderLock(std::string_view folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder of a file path ("." for a bare name).
std::string folder_of(std::string_view path);

}  // namespace plat::store
