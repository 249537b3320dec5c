/*
 * Higher-level file work on top of the basic path functions: comparing, deleting, creating folder
 * chains, probing a disk and copying with an optional header. CopyFileWithHeader writes a
 * temporary file and renames it over the destination, throwing VFileException on failure;
 * CopyFileReporting turns that exception into a message box and a 0, and ReplaceFileKeepingBackup
 * adds a backup step before it. MakeFolderPath and SafeRemoveFolder can change the current folder
 * of the whole process, which affects later relative paths.
 */
#include "foundation/FileUtilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "foundation/FileOperations.h"
#include "foundation/PathUtilities.h"
#include "foundation/VFileException.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/prompt/Prompt.h"

namespace {

// Owns one open descriptor and closes it on scope exit, including when an exception leaves the
// copy. It must not be copied, or two destructors would close the same number.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Gives the descriptor to the caller, who must close it; the destructor then sees -1 and does
  // nothing.
  int release() {
    const int held = fd;
    fd = -1;
    return held;
  }
};

// write may take only part of the data, so the loop advances by what was accepted. An interrupted
// call is repeated; a result of 0 counts as failure, which prevents an endless loop.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

struct FileError {
  int32_t cause;
  const char* text;
};

// Causes without an entry, such as 1 and 7, get the general text in FileErrorText.
constexpr FileError kFileErrors[] = {
    {2, "File not found"},
    {3, "Bad path"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid file"},
    {8, "Directory full"},
    {9, "Bad seek"},
    {10, "Hardware I/O error"},
    {11, "Sharing violation"},
    {12, "Lock violation"},
    {13, "Disk full"},
    {14, "End of file"},
};

}  // namespace

// Tests by opening for reading, so a file this process may not read counts as absent.
bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(plat::files::native_path(path).c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Set bits mean missing access: 0 is readable and writable, 1 not readable, 2 not writable, 3
// neither. An absent file also gives 3.
int GetFileAccessMask(const std::string& path) {
  return (FileAccess(path, true, false) ? 0 : 1) + (FileAccess(path, false, true) ? 0 : 2);
}

bool SetFileAccess(const std::string& path, int flags) {
  return plat::files::set_access(path, (flags & 1) != 0, (flags & 2) != 0);
}

bool GetFileStatus(const std::string& path, plat::files::FileStatus* status) {
  const auto found = plat::files::file_status(path);
  if (!found) return false;
  if (status != nullptr) *status = *found;
  return true;
}

// Compares name, size and modification time without reading contents. The folders are ignored, so
// a copy elsewhere that kept its time counts as the same file.
bool IsSameFile(const std::string& a, const std::string& b) {
  plat::files::FileStatus first;
  plat::files::FileStatus second;
  if (!GetFileStatus(a, &first) || !GetFileStatus(b, &second)) return false;
  return plat::files::equal_ignoring_case(GetFileNamePart(a), GetFileNamePart(b)) &&
         first.size == second.size && first.modified == second.modified;
}

// Equal times count as not newer. False can also mean that the names differ or that a status could
// not be read, so it does not prove that `a` is newer.
bool IsNotNewer(const std::string& a, const std::string& b) {
  plat::files::FileStatus first;
  plat::files::FileStatus second;
  if (!GetFileStatus(a, &first) || !GetFileStatus(b, &second)) return false;
  return plat::files::equal_ignoring_case(GetFileNamePart(a), GetFileNamePart(b)) &&
         first.modified <= second.modified;
}

bool ForceDeleteFile(const std::string& path, bool keep_attributes) {
  // Unless attributes are to be kept, access is opened up first, and a failure there ends the call
  // before anything is deleted.
  if (!keep_attributes && !plat::files::set_access(path, true, true)) return false;
  return plat::files::delete_file(path);
}

bool SafeRenameFile(const std::string& from, const std::string& to) { return RenameFile(from, to); }

bool SafeRemoveFolder(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = plat::files::native_path(path);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string current = plat::files::current_folder();
  // Made absolute before any chdir, since a relative path would name another place after the move.
  const std::string absolute = folder.front() == '/' ? folder : current + "/" + folder;
  // When the folder to remove is the current one, the process first steps out to its parent, and
  // it stays there even if the removal then fails.
  if (plat::files::equal_ignoring_case(absolute, current)) {
    const size_t separator = absolute.find_last_of('/');
    // For "/data" the separator is at 0 and substr would give an empty text, so the root is named
    // explicitly.
    const std::string parent = separator == 0 ? std::string("/") : absolute.substr(0, separator);
    if (::chdir(parent.c_str()) != 0) return false;
  }
  return plat::files::remove_folder(absolute);
}

// Only the part up to the last separator is made. On success the deepest folder is the current
// one; on failure the process stays in the last level it could enter.
bool MakeFolderPath(const std::string& path) {
  std::string folder = GetPathFolder(path);
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  // A drive letter names no place here.
  if (folder.size() >= 2 && folder[1] == ':') return false;
  // Each level is entered by its full path, so a relative path is taken from the current folder
  // once, before the walk moves it.
  if (folder.front() != '/') folder = plat::files::current_folder() + "/" + folder;
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    // A doubled separator gives a prefix ending in "/", whose folder was already handled.
    if (prefix.back() == '/') continue;
    // The result is ignored because the level may already exist; the chdir that follows decides
    // whether it is usable.
    plat::files::make_folder(prefix);
    if (::chdir(prefix.c_str()) != 0) return false;
  }
  return true;
}

bool IsFolderWritable(const char* folder) {
  if (folder == nullptr) return false;
  std::string probe = plat::files::native_path(folder);
  if (probe.empty() || probe.back() != '/') probe += '/';
  probe += "KZKZKZKZ.KZK";
  // Actually creating a file tests what permission bits alone cannot show, such as a read-only
  // mount.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ForceDeleteFile(probe, true);
  return true;
}

uint64_t GetDiskFreeBytes(const std::string& path) {
  if (path.empty()) return 0;
  // An unknown amount and a full disk both give 0.
  return plat::files::free_disk_space(path).value_or(0);
}

uint32_t GetDiskSectorSize(const std::string& path) {
  if (path.empty()) return 0;
  struct statvfs info {};
  if (::statvfs(plat::files::native_path(path).c_str(), &info) != 0) return 0;
  // This is the file system's block size; 0 means that it could not be read.
  return static_cast<uint32_t>(info.f_bsize);
}

int CopyFileWithHeader(const std::string& source, const std::string& target,
                       const std::string& new_extension, const void* header, size_t header_length) {
  const std::string destination = new_extension.empty()
                                      ? plat::files::native_path(target)
                                      : ReplaceFileExtension(target, new_extension);
  Descriptor in;
  in.fd = ::open(plat::files::native_path(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) throw VFileException(VFileException::genericException, -1);
  // The temporary file lies beside the destination because rename cannot cross file systems. Until
  // that rename the old target stays whole, so source and target may even be the same file.
  std::string temporary = destination + ".XXXXXX";
  Descriptor out;
  out.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (out.fd < 0) throw VFileException(VFileException::genericException, -1);

  bool ok = true;
  if (header != nullptr && header_length > 0)
    ok = WriteAll(out.fd, static_cast<const char*>(header), header_length);
  std::vector<char> block(64 * 1024);
  while (ok) {
    const ssize_t read = ::read(in.fd, block.data(), block.size());
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) ok = false;
    if (read <= 0) break;
    ok = WriteAll(out.fd, block.data(), static_cast<size_t>(read));
  }
  if (ok) {
    // The copy gets the permissions a newly made file gets, or the old target's.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(destination.c_str(), &existing) == 0) {
      mode = existing.st_mode & 07777;
    } else {
      // umask can only be read by setting it, so it is cleared and put back at once. With a mask
      // of 022 the mode becomes 0666 & ~022 = 0644; without this step the copy would keep
      // mkostemp's 0600.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    // The data is flushed before the rename, so the final name does not point to contents that are
    // still unwritten.
    ok = ::fchmod(out.fd, mode) == 0 && ::fsync(out.fd) == 0;
  }
  // close can report a late write error, so it is checked before the rename. It runs after a
  // failed copy too.
  if (::close(out.release()) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), destination.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    throw VFileException(VFileException::genericException, -1);
  }
  return 1;
}

int CopyFileReporting(const std::string& source, const std::string& target,
                      const std::string& new_extension, const void* header, size_t header_length) {
  try {
    return CopyFileWithHeader(source, target, new_extension, header, header_length);
  } catch (const VFileException& error) {
    ShowFileError(error, "Copying file", "\n" + source + " to\n" + target + "\n");
    return 0;
  }
}

int ReplaceFileKeepingBackup(const std::string& source, const std::string& target,
                             const std::string& backup_extension) {
  if (!backup_extension.empty() && !target.empty() && FileExists(target)) {
    const std::string backup = ReplaceFileExtension(target, backup_extension);
    // The old backup has to go first, because RenameFile refuses a name that is already taken.
    ForceDeleteFile(backup, true);
    SafeRenameFile(target, backup);
  }
  return CopyFileReporting(source, target);
}

const char* FileErrorText(int32_t cause) {
  for (const FileError& entry : kFileErrors) {
    if (entry.cause == cause) return entry.text;
  }
  return "Operation failed";
}

int ShowFileError(const VFileException& error, const std::string& operation,
                  const std::string& detail) {
  std::string text = "FILE ERROR: " + operation;
  if (!detail.empty()) text += "\n" + detail;
  text += "\n";
  text += FileErrorText(error.m_cause);
  return plat::prompt::message_box(text, plat::prompt::kOk);
}

int ReserveGlobalBlock(size_t size) {
  static std::vector<uint8_t> block;
  // The block only grows: after a request for 100 bytes, one for 50 returns at once and leaves it
  // untouched.
  if (block.size() >= size && !block.empty()) return 0;
  try {
    // Frees the old block before allocating, so both are never held together; its contents are
    // lost. If allocation fails the block is empty and the next call tries again.
    std::vector<uint8_t>().swap(block);
    // A request for 0 still takes one byte, so the block is not empty after success.
    block.resize(size == 0 ? 1 : size);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}
