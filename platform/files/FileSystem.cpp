/*
 * Wraps POSIX calls and std::filesystem in functions that answer with a result instead of
 * throwing. New file content is written under a temporary name in the target's folder and renamed
 * into place, both in copy_file and in FileReplacement. move_file falls back on copy_file across
 * file systems, and copy_folder calls it for each plain file. DiskFullSeam works through
 * process-wide atomics that FileReplacement::write reads, so it has to be set up before the write
 * it is meant to stop.
 */
#include "platform/files/FileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace plat::files {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it leaves scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes early so that the caller can see the result. The member is cleared first, or the
  // destructor would close the same number again, which may by then belong to another file.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "a/b/" gives "a", "b" gives "." and "/b" gives "/". The root is its own parent, which is how
// free_disk_space knows to stop climbing.
std::string parent_of(const std::string& path) {
  const std::string p = trimmed(path);
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::string p = trimmed(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Renames without replacing an existing target, atomically where the file system allows.
bool rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean that the flag is not supported and the plain check is needed.
  // Others, such as EEXIST, are final, and errno is left for move_file to test for EXDEV.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string native_path(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool path_exists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(native_path(path).c_str(), &st) == 0;
}

bool file_exists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(native_path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folder_exists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(native_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_readable(std::string_view path) {
  return !path.empty() && ::access(native_path(path).c_str(), R_OK) == 0;
}

bool is_writable(std::string_view path) {
  return !path.empty() && ::access(native_path(path).c_str(), W_OK) == 0;
}

bool same_contents(std::string_view a, std::string_view b) {
  std::error_code error;
  const std::filesystem::path first_path(a);
  const std::filesystem::path second_path(b);
  if (!std::filesystem::is_regular_file(first_path, error) ||
      !std::filesystem::is_regular_file(second_path, error))
    return false;
  const uintmax_t size = std::filesystem::file_size(first_path, error);
  // Files of different sizes are told apart without reading them.
  if (error || std::filesystem::file_size(second_path, error) != size || error) return false;
  std::ifstream first(first_path, std::ios::binary);
  std::ifstream second(second_path, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> x(size_t{1} << 16);
  std::vector<char> y(x.size());
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    // The counts are compared before the bytes, so equal only covers what both reads filled. A
    // short last block ends the loop after it has been compared.
    if (first.gcount() != second.gcount()) return false;
    if (!std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) return false;
  }
  return first.eof() && second.eof();
}

bool set_access(std::string_view path, bool readable, bool writable) {
  if (path.empty()) return false;
  const std::string p = native_path(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  // Clears the owner's two bits and leaves the rest: 0640 made readable but not writable goes to
  // 0040 and then to 0440.
  mode_t mode = st.st_mode & 07777 & ~static_cast<mode_t>(S_IRUSR | S_IWUSR);
  if (readable) mode |= S_IRUSR;
  if (writable) mode |= S_IWUSR;
  return ::chmod(p.c_str(), mode) == 0;
}

bool copy_file(std::string_view from, std::string_view to, bool overwrite) {
  if (from.empty() || to.empty()) return false;
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Refuses early to save the copying. The final rename_no_replace still decides, since a target
  // may appear while the bytes are being copied.
  if (!overwrite && path_exists(target)) return false;

  // The temporary file sits in the target's folder because a rename cannot cross file systems. For
  // "d/a.txt" the pattern is "d/.a.txt.XXXXXX".
  std::string temp = parent_of(target) + "/." + name_of(target) + ".XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!write_all(out.get(), buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  // mkostemp makes the file with mode 0600, so the source's permissions have to be set before the
  // name appears.
  ok = ok && ::fchmod(out.get(), st.st_mode & 07777) == 0;
  // The close stands first so that it runs even after a failure; it can also report a write error
  // that came late.
  ok = out.close() && ok;
  if (ok)
    ok = overwrite ? ::rename(temp.c_str(), target.c_str()) == 0 : rename_no_replace(temp, target);
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

namespace {

// The largest size_t stands for a disk that never fills, so it cannot serve as a real limit.
constexpr size_t kDiskNotFull = static_cast<size_t>(-1);
std::atomic<size_t> g_disk_full_after{kDiskNotFull};
std::atomic<bool> g_disk_full_fired{false};
std::atomic<unsigned> g_replacement_counter{0};

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::create(std::string_view target) {
  // An unfinished earlier file is dropped first, so one object can be used for several targets in
  // turn.
  discard();
  failed_ = false;
  if (target.empty()) return errno = ENOENT, false;
  target_ = native_path(target);
  // The new file is made with O_EXCL and O_NOFOLLOW: a name that someone else placed there, link
  // or file, is never opened.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps processes apart and the counter keeps replacements within one apart:
    // "d/a.txt" in process 4242 with the counter at 7 gives "d/.a.txt.4242-7.new".
    temp_ = parent_of(target_) + "/." + name_of(target_) + "." + std::to_string(::getpid()) + "-" +
            std::to_string(g_replacement_counter.fetch_add(1)) + ".new";
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    // Only a name already taken is worth another try; another name would not help with a missing
    // folder or a lack of permission.
    if (errno != EEXIST) break;
  }
  temp_.clear();
  return false;
}

bool FileReplacement::write(const char* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const size_t full_after = g_disk_full_after.load();
  if (full_after != kDiskNotFull) {
    // With a limit of 10, a write of 4 leaves 6; a following write of 8 puts down 6 bytes and
    // fails with ENOSPC. A write that exactly fits succeeds and leaves 0 for the next.
    if (size > full_after) {
      write_all(fd_, data, full_after);
      g_disk_full_after = kDiskNotFull;
      g_disk_full_fired = true;
      failed_ = true;
      return errno = ENOSPC, false;
    }
    g_disk_full_after = full_after - size;
  }
  // The failure sticks, so later writes and the commit refuse even when a caller ignored this
  // result.
  if (!write_all(fd_, data, size)) failed_ = true;
  return !failed_;
}

bool FileReplacement::commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  struct stat old {};
  // lstat looks at the name itself: a link standing there passes on no permissions and is replaced
  // by the rename.
  if (ok && ::lstat(target_.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      ok = false;
    } else if (S_ISREG(old.st_mode)) {
      ok = ::fchmod(fd_, old.st_mode & 07777) == 0;
    }
  }
  // The content must be on the disk before the rename, or a crash could leave the target's name on
  // a file whose data never arrived.
  ok = ok && ::fsync(fd_) == 0;
  const int fd = fd_;
  // Cleared before the close so that discard, called on failure, does not close the descriptor
  // twice.
  fd_ = -1;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    discard();
    return false;
  }
  temp_.clear();
  // The rename itself made durable; a failure here leaves the new content in place all the same.
  Fd folder(::open(parent_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

void FileReplacement::discard() {
  // close and unlink may both change errno, and the caller still needs the reason for the first
  // failure.
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  errno = saved;
}

bool replace_file(std::string_view path, std::string_view bytes) {
  FileReplacement file;
  return file.create(path) && file.write(bytes.data(), bytes.size()) && file.commit();
}

DiskFullSeam::DiskFullSeam(size_t bytes_before_full) {
  g_disk_full_fired = false;
  g_disk_full_after = bytes_before_full;
}

// Disarms the limit even when no write reached it, so it does not carry over to later
// replacements.
DiskFullSeam::~DiskFullSeam() { g_disk_full_after = kDiskNotFull; }

bool DiskFullSeam::fired() const { return g_disk_full_fired; }

bool move_file(std::string_view from, std::string_view to, bool overwrite) {
  if (from.empty() || to.empty()) return false;
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return false;
  const bool moved =
      overwrite ? ::rename(source.c_str(), target.c_str()) == 0 : rename_no_replace(source, target);
  if (moved) return true;
  // Only a plain file on another file system is copied instead; a folder or a link that cannot be
  // renamed fails.
  if (errno != EXDEV || !S_ISREG(st.st_mode)) return false;
  if (!copy_file(source, target, overwrite)) return false;
  // A false from here means that the copy is in place but the original could not be removed.
  return ::unlink(source.c_str()) == 0;
}

namespace {

bool copy_folder_entries(const fs::path& from, const fs::path& to, bool with_subfolders,
                         const ReplaceExisting& replace) {
  std::error_code ec;
  // A link standing where a folder is copied to may lead anywhere: nothing goes through it.
  if (fs::is_symlink(fs::symlink_status(to, ec))) return false;
  fs::create_directories(to, ec);
  if (!fs::is_directory(to, ec)) return false;
  fs::directory_iterator it(from, ec);
  if (ec) return false;
  for (const fs::directory_entry& entry : it) {
    const fs::path target = to / entry.path().filename();
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return false;
    if (fs::is_symlink(status)) {
      // symlink_status makes a dangling link in the target count as an existing name, so replace
      // is asked about it too.
      if (replace && fs::exists(fs::symlink_status(target, ec)) &&
          !replace(entry.path().string(), target.string()))
        continue;
      // copy_symlink fails on a name already in use, so the old entry goes first. Its error is not
      // looked at, because the copy then reports whether the name was free.
      fs::remove(target, ec);
      fs::copy_symlink(entry.path(), target, ec);
      if (ec) return false;
    } else if (fs::is_directory(status)) {
      if (with_subfolders && !copy_folder_entries(entry.path(), target, true, replace))
        return false;
    } else if (replace && fs::exists(fs::symlink_status(target, ec)) &&
               !replace(entry.path().string(), target.string())) {
      continue;
    } else if (!copy_file(entry.path().string(), target.string(), true)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool copy_folder(std::string_view from, std::string_view to, bool with_subfolders,
                 const ReplaceExisting& replace) {
  if (from.empty() || to.empty() || !folder_exists(from)) return false;
  std::error_code ec;
  std::string named_target = native_path(to);
  while (named_target.size() > 1 && named_target.back() == '/') named_target.pop_back();
  // Trailing slashes are stripped first because "link/" would be resolved to the folder behind it.
  // The test also has to precede weakly_canonical, which replaces links by what they lead to.
  if (fs::is_symlink(fs::symlink_status(named_target, ec))) return false;
  const fs::path source = fs::canonical(native_path(from), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(native_path(to), ec);
  if (ec) return false;
  const std::string s = source.string() + "/";
  // The added slashes make whole names compare: "/a/bc" is not inside "/a/b", while "/a/b" itself
  // is refused as its own target.
  if ((target.string() + "/").starts_with(s)) return false;
  return copy_folder_entries(source, target, with_subfolders, replace);
}

bool delete_file(std::string_view path) {
  if (path.empty()) return false;
  const std::string p = native_path(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool make_folder(std::string_view path) {
  return !path.empty() && ::mkdir(native_path(path).c_str(), 0777) == 0;
}

bool make_folders(std::string_view path) {
  if (path.empty()) return false;
  const std::string p = native_path(path);
  std::error_code ec;
  fs::create_directories(p, ec);
  // create_directories returns false when nothing had to be made, so the folder's existence is the
  // answer.
  return folder_exists(p);
}

bool remove_folder(std::string_view path) {
  return !path.empty() && ::rmdir(native_path(path).c_str()) == 0;
}

bool remove_folder_tree(std::string_view path) {
  if (path.empty()) return false;
  const std::string p = native_path(path);
  struct stat st {};
  // A link to a folder is no folder to lstat, so it is refused here.
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::error_code ec;
  fs::remove_all(p, ec);
  return !ec && !path_exists(p);
}

std::optional<uint64_t> free_disk_space(std::string_view path) {
  std::string p = path.empty() ? std::string(".") : native_path(path);
  // A path that does not exist yet is measured at its nearest existing folder.
  while (!path_exists(p)) {
    const std::string parent = parent_of(p);
    if (parent == p) return std::nullopt;
    p = parent;
  }
  struct statvfs vfs {};
  if (::statvfs(p.c_str(), &vfs) != 0) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users in units of f_frsize; both are widened
  // before the product is taken.
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

std::string temp_folder() {
  const char* tmp = ::getenv("TMPDIR");
  std::string folder = (tmp != nullptr && *tmp != '\0') ? std::string(tmp) : std::string("/tmp");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> make_temp_file(std::string_view folder, std::string_view prefix) {
  std::string p = folder.empty() ? temp_folder() : native_path(folder);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string lead(prefix.substr(0, 3));
  for (char& c : lead) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::string pattern = p + "/" + lead + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which mkostemps leaves alone. The prefix "report" in "/tmp"
  // gives the pattern "/tmp/repXXXXXX.tmp".
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return pattern;
}

std::string current_folder() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data: if 4 of 10 bytes go out, the next round starts at the
    // fifth with 6 left.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace plat::files
