#pragma once
// Another program started by this one: its arguments are handed over one by one, never through
// a shell, so no text in them can change what runs. The child gets the caller's environment, no
// open files of the caller besides standard input, output and error, the signal dispositions a
// new program expects, and optionally its own working folder.
//
// Exit codes: a program that exits gives its code (0 to 255 on Linux). One ended by a signal
// gives 128 plus the signal's number, as a shell would, and term_signal() says which signal.
//
// Exit codes are collected with waitpid on this child alone; code elsewhere that reaps every
// child (waitpid(-1) in a SIGCHLD handler) would take them first, and wait() then fails.
//
// A Process is owned by one thread at a time. Destroying it does not stop the program; one that
// is still running is reaped later so that it leaves no zombie behind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/Waitable.h"

namespace plat::sys {

class Process {
 public:
  // Starts program (a path, or a bare name looked up in PATH) with the given arguments (not
  // counting the program itself) in working_folder (empty: the caller's). See started().
  static Process start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& working_folder = {});

  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // False when the program could not be started; start_error() then says why (an errno value:
  // ENOENT for a missing program or folder, EACCES for one that may not run, ...).
  bool started() const { return pid_ > 0; }
  int start_error() const { return start_error_; }

  uint32_t id() const { return pid_ > 0 ? static_cast<uint32_t>(pid_) : 0; }

  // kSignalled once the program has ended, kTimeout while it runs on, kFailed when not started.
  WaitStatus wait(uint32_t timeout_ms);
  // The exit code once the program has ended (after a wait that saw it end); nothing before.
  std::optional<int32_t> exit_code() const { return exit_code_; }
  // The signal that ended the program, 0 when it exited by itself or has not ended.
  int term_signal() const { return term_signal_; }

  // Ends the program at once (SIGKILL). False when not started or already reaped.
  bool terminate();

 private:
  Process() = default;
  void reap(int status);
  void close_handle();

  int pid_ = -1;
  int pidfd_ = -1;
  int start_error_ = 0;
  std::optional<int32_t> exit_code_;
  int term_signal_ = 0;
};

// The id of this process.
uint32_t current_process_id();
// The full path of the running program, empty when it cannot be read.
std::string program_path();

}  // namespace plat::sys
