/*
 * Starts programs with posix_spawn and follows each through its process id and, where the kernel
 * offers one, a process descriptor. wait() polls the descriptor and then collects the status with
 * waitpid(), which reap() turns into the exit code. A set exit_code_ means that the id has been
 * given back to the system and must not be waited for or signalled again. Children that outlive
 * their Process go to a shared, locked list that start() and the destructor sweep.
 */
#include "platform/sys/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

extern char** environ;

namespace plat::sys {

namespace {

// Children whose Process was destroyed while they ran; reaped whenever a process starts or a
// Process dies, so that none stays a zombie for long.
struct Orphans {
  std::mutex mutex;
  std::vector<pid_t> pids;
};

Orphans& orphans() {
  static Orphans o;
  return o;
}

void reap_orphans() {
  Orphans& o = orphans();
  std::lock_guard lock(o.mutex);
  // A result of 0 means still running, so the id stays for the next sweep. ECHILD means there is
  // no such child to collect any more, so it is dropped too.
  std::erase_if(o.pids, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

// From /srv, "bin/tool" becomes "/srv/bin/tool". If the current folder cannot be read, the path is
// returned unchanged.
std::string absolute_from_here(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

Process Process::start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& working_folder) {
  reap_orphans();
  Process p;
  const bool has_folder_part = program.find('/') != std::string::npos;
  // The working folder changes before the program is looked up, so a relative path is taken
  // from the caller's folder first.
  const std::string resolved = has_folder_part ? absolute_from_here(program) : program;

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  // The child sees the program as the caller wrote it, not the resolved path. The pointers borrow
  // from the caller's strings, which outlive the spawn call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!working_folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // Blocked and ignored signals would otherwise pass through exec into the new program.
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t all;
  sigfillset(&all);
  // The actions of these two cannot be changed.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // These calls return the error number itself instead of setting errno.
  const int error =
      has_folder_part
          ? posix_spawn(&pid, resolved.c_str(), &actions, &attributes, argv.data(), environ)
          : posix_spawnp(&pid, resolved.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    p.start_error_ = error;
    return p;
  }
  p.pid_ = pid;
  // The child has not been waited for, so its id cannot have been reused yet. On failure this is
  // -1, and wait() and terminate() fall back to the id.
  p.pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return p;
}

// The source loses its id and descriptor, so its destructor neither waits for the child nor closes
// the descriptor.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      start_error_(other.start_error_),
      exit_code_(other.exit_code_),
      term_signal_(other.term_signal_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Process previous(std::move(*this));  // cleans up what this held when it goes
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
    start_error_ = other.start_error_;
    exit_code_ = other.exit_code_;
    term_signal_ = other.term_signal_;
  }
  return *this;
}

Process::~Process() {
  if (pid_ > 0 && !exit_code_) {
    int status = 0;
    // Collects a child that has already ended; otherwise its id is handed to the orphan list.
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
      Orphans& o = orphans();
      std::lock_guard lock(o.mutex);
      o.pids.push_back(pid_);
    }
  }
  close_handle();
  reap_orphans();
}

void Process::close_handle() {
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
}

void Process::reap(int status) {
  if (WIFSIGNALED(status)) {
    term_signal_ = WTERMSIG(status);
    // SIGKILL (9) gives 137.
    exit_code_ = 128 + term_signal_;
  } else {
    exit_code_ = WEXITSTATUS(status);
  }
  close_handle();
}

WaitStatus Process::wait(uint32_t timeout_ms) {
  if (pid_ <= 0) return WaitStatus::kFailed;
  if (exit_code_) return WaitStatus::kSignalled;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // In the form poll() takes: -1 for no limit, otherwise capped at INT_MAX. A longer wait
  // therefore takes several polls, which is why a poll that returns 0 checks the deadline again.
  auto remaining_ms = [&]() -> int {
    if (timeout_ms == kInfinite) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
  };

  if (pidfd_ >= 0) {
    for (;;) {
      pollfd fd{pidfd_, POLLIN, 0};
      const int ready = poll(&fd, 1, remaining_ms());
      if (ready > 0) break;
      if (ready == 0) {
        if (remaining_ms() == 0) return WaitStatus::kTimeout;
        continue;
      }
      if (errno != EINTR) return WaitStatus::kFailed;
    }
  }
  for (;;) {
    int status = 0;
    // With a descriptor, poll() has already seen the end, so a blocking call does not hold things
    // up. Without one it must not block, or the timeout could not be kept.
    const pid_t r = waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG);
    if (r == pid_) {
      reap(status);
      return WaitStatus::kSignalled;
    }
    if (r < 0 && errno != EINTR) return WaitStatus::kFailed;
    if (r == 0) {
      // Without a process descriptor (old kernels) the only way is to look again shortly.
      if (remaining_ms() == 0) return WaitStatus::kTimeout;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

bool Process::terminate() {
  if (pid_ <= 0 || exit_code_) return false;
  // Through the process descriptor the signal cannot reach another process that took the id.
  if (pidfd_ >= 0) return syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0;
  return kill(pid_, SIGKILL) == 0;
}

uint32_t current_process_id() { return static_cast<uint32_t>(getpid()); }

std::string program_path() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink() adds no terminator and cuts silently, so a full buffer counts as a path that may be
  // incomplete.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace plat::sys
