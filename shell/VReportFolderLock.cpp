#include "shell/VReportFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <map>
#include <sstream>
#include <string>

#include "platform/fw/Application.h"

namespace shell {

namespace {

struct HeldLock {
  int descriptor = -1;
  int takings = 0;
};

// The folders this program holds, with the open lock file of each.
std::map<std::string, HeldLock>& held_locks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

std::string lock_path(const std::string& folder) {
  return (folder.empty() || folder.back() != '/' ? folder + "/" : folder) + kReportLockFileName;
}

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

std::string program_name() {
  plat::fw::Application* app = plat::fw::Application::current();
  return app != nullptr && !app->app_name().empty() ? app->app_name() : std::string("?");
}

// The owner a lock file names; empty fields when it names none.
ReportLockOwner read_owner(int descriptor) {
  std::string text;
  char buffer[512];
  ssize_t count = 0;
  while (text.size() < 4096 && (count = ::pread(descriptor, buffer, sizeof(buffer),
                                                static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<size_t>(count));
  }
  ReportLockOwner owner;
  std::istringstream lines(text);
  std::string process;
  std::getline(lines, process);
  std::getline(lines, owner.host);
  std::getline(lines, owner.program);
  try {
    owner.process = process.empty() ? 0 : std::stoll(process);
  } catch (const std::exception&) {
    owner.process = 0;
  }
  return owner;
}

// Writes this program as the owner over whatever the file held (`held` bytes: a file just made
// holds none, and is not cut first).
bool write_owner(int descriptor, off_t held) {
  const std::string bytes =
      std::to_string(::getpid()) + '\n' + host_name() + '\n' + program_name() + '\n';
  if (held != 0 && ::ftruncate(descriptor, 0) != 0) return false;
  return ::pwrite(descriptor, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

// Whether the open file is still the one the folder names (a lock file removed and made anew
// in between is another file); its size in `size` when given.
bool still_named(int descriptor, const std::string& path, off_t* size = nullptr) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(descriptor, &open_file) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  if (size != nullptr) *size = open_file.st_size;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

bool AcquireReportFolderLock(const std::string& folder, ReportLockOwner* owner) {
  auto& locks = held_locks();
  if (auto held = locks.find(folder); held != locks.end()) {
    ++held->second.takings;
    return true;
  }
  const std::string path = lock_path(folder);
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Never through a link planted at the lock's name.
    const int descriptor =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0) {
      if (errno == ELOOP) {
        // A link in the lock file's place is no lock: it goes, and what it points at stays.
        ::unlink(path.c_str());
        continue;
      }
      // No lock file can be made here (a read-only folder): nothing can be saved here either.
      return true;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      // A running program holds it.
      if (owner != nullptr) *owner = read_owner(descriptor);
      ::close(descriptor);
      return false;
    }
    off_t held = 0;
    if (!still_named(descriptor, path, &held)) {
      // Its owner removed it while it closed: try the new one.
      ::close(descriptor);
      continue;
    }
    write_owner(descriptor, held);
    locks[folder] = HeldLock{descriptor, 1};
    return true;
  }
  return true;
}

void ReleaseReportFolderLock(const std::string& folder) {
  auto& locks = held_locks();
  auto held = locks.find(folder);
  if (held == locks.end()) return;
  if (--held->second.takings > 0) return;
  // Removed while still held, so that no other program takes the file on its way out.
  if (still_named(held->second.descriptor, lock_path(folder))) ::unlink(lock_path(folder).c_str());
  ::close(held->second.descriptor);
  locks.erase(held);
}

bool IsReportFolderLockedElsewhere(const std::string& folder, ReportLockOwner* owner) {
  if (held_locks().count(folder) != 0) return false;
  const int descriptor =
      ::open(lock_path(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (held && owner != nullptr) *owner = read_owner(descriptor);
  ::close(descriptor);
  return held;
}

}  // namespace shell
