/*
 * Does all its allocating while the handlers are installed, so that a crash needs only what is
 * already there. install_crash_handler() fills the single HandlerState, and on_crash() reads it
 * after winning g_handling_thread, which lets one thread through. From there control runs from the
 * formatter to start_reporter() and a wait for the child, and ends in _exit() or die_by().
 * restore_previous() undoes the installation and also clears the way for a new one.
 */
#include "platform/sys/CrashHandler.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <memory>
#include <new>

#include "platform/sys/AlternateSignalStack.h"
#include "platform/sys/SignalSafeFormat.h"

extern char** environ;

namespace plat::sys {

namespace {

struct HandlerState {
  CrashHandlerSettings settings;
  std::unique_ptr<CrashArguments> arguments;
  std::vector<int> installed_signals;
  // previous[i] is the action that installed_signals[i] had before, so both vectors must grow and
  // empty together.
  std::vector<struct sigaction> previous;
  char line[512] = {};
};

// Built once and never destroyed: a crash may come while the process is exiting.
HandlerState& state() {
  // Placement into raw static storage means that no destructor is registered for exit. Installing
  // calls this first, so the object already exists when a crash asks for it.
  alignas(HandlerState) static unsigned char storage[sizeof(HandlerState)];
  static HandlerState* instance = ::new (storage) HandlerState();
  return *instance;
}

// The thread handling a crash, 0 while none is.
std::atomic<pid_t> g_handling_thread{0};

thread_local std::unique_ptr<AlternateSignalStack> t_signal_stack;

// A write may take only part of the text, so the loop goes on from where it stopped. Errors other
// than EINTR drop the rest, since the crash path has nowhere to report them.
void write_all(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void write_message(HandlerState& s, const char* format, ...) {
  if (format[0] == '\0') return;
  va_list arguments;
  va_start(arguments, format);
  const size_t n = vformat_signal_safe(s.line, sizeof s.line, format, arguments);
  va_end(arguments);
  write_all(s.settings.message_fd, s.line, n);
}

// Ends the process by the signal's default action, as if no handler had been there.
[[noreturn]] void die_by(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // The signal being handled is blocked while its handler runs, so raise() only leaves it pending
  // and the unblocking below delivers it. _exit() is the last resort if the process still lives:
  // SIGSEGV (11) would give 139.
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  _exit(128 + signal_number);
}

// In the reporter's process before exec: only the standard streams and the error pipe stay open.
void close_other_files(int keep) {
  const unsigned first = 3;
  const unsigned k = static_cast<unsigned>(keep);
  bool closed = true;
  // Closes the ranges on both sides of keep: with 7, first 3 to 6, then 8 and up. With 3 the lower
  // range is empty and is skipped. If the system call fails, the loop below closes descriptors one
  // by one.
  if (k > first) closed = syscall(SYS_close_range, first, k - 1, 0) == 0;
  if (closed) closed = syscall(SYS_close_range, k + 1, ~0u, 0) == 0;
  if (closed) return;
  for (int fd = 3; fd < 4096; ++fd) {
    if (fd != keep) close(fd);
  }
}

// fork and exec without the C library's fork handlers, which may take locks the crashed thread
// holds. The exec's failure comes back through a pipe that a successful exec closes.
pid_t start_reporter(HandlerState& s, int& error) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  // With SIGCHLD as the only flag the child gets its own copy of memory, as after fork, and the
  // parent can collect it with waitpid().
  const pid_t pid = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
  if (pid == 0) {
    // A fault here must end this child, not wait for the crash that the parent is handling.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal_number : s.installed_signals) sigaction(signal_number, &fallback, nullptr);
    // The signal mask survives exec, and the crash signal is blocked here, so without this the
    // reporter would start with it blocked. The default actions are set first, so nothing
    // unblocked can enter on_crash() in the child.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_other_files(pipe_fds[1]);
    execve(s.settings.reporter_path.c_str(), s.arguments->argv(), environ);
    const int exec_error = errno;
    write_all(pipe_fds[1], reinterpret_cast<const char*>(&exec_error), sizeof exec_error);
    _exit(127);
  }
  // Saved before close() can overwrite errno.
  const int fork_error = errno;
  // The parent's copy of the write end must go before the read below, which would otherwise never
  // see the end of the pipe.
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    error = fork_error;
    return -1;
  }
  int exec_error = 0;
  ssize_t n = 0;
  do {
    n = read(pipe_fds[0], &exec_error, sizeof exec_error);
  } while (n < 0 && errno == EINTR);
  close(pipe_fds[0]);
  // A whole int means that exec failed, and the child is collected here because the caller gets no
  // process id for it. No bytes means that the pipe closed without a report, as it does on a
  // successful exec.
  if (n == static_cast<ssize_t>(sizeof exec_error)) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = exec_error;
    return -1;
  }
  return pid;
}

void on_crash(int signal_number, siginfo_t* info, void* context) {
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t expected = 0;
  // A failed exchange puts the current holder into expected, which tells a fault in the handler
  // from a crash on another thread.
  if (!g_handling_thread.compare_exchange_strong(expected, self)) {
    if (expected == self) die_by(signal_number);  // the handler itself faulted
    for (;;) pause();                             // the first crash ends the process
  }
  HandlerState& s = state();

  CrashInfo crash;
  crash.signal = signal_number;
  crash.code = info != nullptr ? info->si_code : 0;
  crash.process_id = static_cast<uint32_t>(getpid());
  crash.thread_id = static_cast<uint32_t>(self);
  crash.fault_address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  crash.info = info;
  crash.context = context;

  s.arguments->clear();
  s.arguments->add(s.settings.reporter_path.c_str());
  if (s.settings.formatter != nullptr) {
    s.settings.formatter(crash, *s.arguments, s.settings.formatter_context);
  }

  int error = 0;
  const pid_t reporter = start_reporter(s, error);
  if (reporter < 0) {
    write_message(s, s.settings.start_failed_message.c_str(), error);
    die_by(signal_number);
  }
  int status = 0;
  while (waitpid(reporter, &status, 0) != reporter) {
    if (errno == EINTR) continue;
    write_message(s, s.settings.wait_failed_message.c_str(), static_cast<int>(reporter), errno);
    die_by(signal_number);
  }
  // A reporter killed by a signal never counts as success: SIGKILL (9) gives 137, while a normal
  // exit with 3 stays 3.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code == 0) _exit(s.settings.success_exit_code);
  write_message(s, s.settings.exit_code_message.c_str(), static_cast<int>(reporter), code);
  die_by(signal_number);
}

void restore_previous(HandlerState& s) {
  for (size_t i = 0; i < s.installed_signals.size(); ++i) {
    sigaction(s.installed_signals[i], &s.previous[i], nullptr);
  }
  s.installed_signals.clear();
  s.previous.clear();
}

}  // namespace

bool install_crash_handler(const CrashHandlerSettings& settings) {
  if (settings.reporter_path.empty() || settings.signals.empty() || settings.max_arguments == 0) {
    return false;
  }
  HandlerState& s = state();
  // The old handlers go back first, so on_crash() is not installed while its settings and
  // arguments are replaced, and the loop below does not record it as a previous handler.
  restore_previous(s);
  s.settings = settings;
  s.arguments =
      std::make_unique<CrashArguments>(settings.argument_capacity, settings.max_arguments);
  if (!t_signal_stack) t_signal_stack = std::make_unique<AlternateSignalStack>();

  struct sigaction action {};
  action.sa_sigaction = on_crash;
  // SA_ONSTACK lets the handler run even when the fault is an overflow of the thread's normal
  // stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : settings.signals) {
    struct sigaction old {};
    if (sigaction(signal_number, &action, &old) != 0) {
      // One refusal undoes the whole installation: with SIGSEGV and then SIGKILL, which cannot be
      // handled, SIGSEGV gets its old action back.
      restore_previous(s);
      return false;
    }
    s.installed_signals.push_back(signal_number);
    s.previous.push_back(old);
  }
  return true;
}

void uninstall_crash_handler() { restore_previous(state()); }

}  // namespace plat::sys
