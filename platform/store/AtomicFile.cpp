#include "platform/store/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/files/FileSystem.h"
#include "platform/store/FolderLock.h"

namespace plat::store {

namespace {

constexpr size_t kDisarmed = static_cast<size_t>(-1);
std::atomic<size_t> g_interrupt_after{kDisarmed};
std::atomic<bool> g_interrupt_fired{false};
std::atomic<unsigned> g_temp_counter{0};

// The file a path names, with links followed; the path itself when it names nothing yet.
std::string resolved_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
  // A dangling link: write to the file it names.
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return path;
  const std::string target(buffer, static_cast<size_t>(n));
  return target[0] == '/' ? target : folder_of(path) + "/" + target;
}

}  // namespace

bool replace_file_contents(std::string_view path_text, std::string_view bytes,
                           uint32_t new_file_mode, Flush flush) {
  if (path_text.empty()) return false;
  const std::string target = resolved_target(std::string(path_text));
  const std::string folder = folder_of(target);
  const std::string name =
      target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return false;
  // The rename needs only the folder's permission; a file its owner made read-only stays as it is.
  if (existed && ::access(target.c_str(), W_OK) != 0) return false;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/." + name + "." + std::to_string(::getpid()) + "-" +
           std::to_string(g_temp_counter.fetch_add(1)) + ".new";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                static_cast<mode_t>(new_file_mode & 0777));
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  const size_t interrupt_after = g_interrupt_after.exchange(kDisarmed);
  if (interrupt_after != kDisarmed) {
    // The seam: a crash in the middle of the write.
    files::write_all(fd, bytes.data(), std::min(interrupt_after, bytes.size()));
    ::close(fd);
    g_interrupt_fired = true;
    return false;
  }

  bool ok = files::write_all(fd, bytes.data(), bytes.size());
  if (ok && existed) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Another owner's file rewritten by this user: it becomes this user's, as any save would.
    }
  }
  const bool durable = flush == Flush::kDurable;
  ok = ok && (!durable || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!durable) return true;
  // Make the rename itself durable; a failure here leaves the new content in place all the same.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

InterruptedWriteSeam::InterruptedWriteSeam(size_t bytes_written_before_failure) {
  g_interrupt_fired = false;
  g_interrupt_after = bytes_written_before_failure;
}

InterruptedWriteSeam::~InterruptedWriteSeam() { g_interrupt_after = kDisarmed; }

bool InterruptedWriteSeam::fired() const { return g_interrupt_fired; }

}  // namespace plat::store
