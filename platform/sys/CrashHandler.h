#pragma once
// The program-wide crash handler. On a fatal signal it starts a reporter program, waits for it,
// and ends the process by the reporter's exit code:
//   - 0: the reporter took care of the crash; the process exits at once with success_exit_code.
//   - anything else, or the reporter could not be started or waited for: a line goes to
//     message_fd and the signal is raised again with its default action, so the process ends
//     the way it would have without a handler (killed by the signal, with a core where enabled).
//
// At crash time the handler runs on an alternate signal stack (see AlternateSignalStack.h; the
// thread that installs gets one, as do threads started by Thread), allocates nothing and calls
// only async-signal-safe functions. The reporter is started by fork and exec with an argument
// vector filled by the caller's formatter; it gets none of the process's open files besides
// standard input, output and error. Other threads keep running while the reporter works; a
// second thread that crashes meanwhile waits for the first crash to end the process, and a fault
// inside the handler itself ends the process by the default action at once.
//
// Install once, early, from one thread, before other threads start.

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/CrashArguments.h"

namespace plat::sys {

// What the handler knows about the fault when it asks for the reporter's arguments.
struct CrashInfo {
  int signal = 0;
  int code = 0;  // the signal's si_code
  uint32_t process_id = 0;
  uint32_t thread_id = 0;           // the faulting thread, on which the handler runs
  uintptr_t fault_address = 0;      // si_addr: the address that faulted, where there is one
  const siginfo_t* info = nullptr;  // the fault's record inside this process
  const void* context = nullptr;    // the interrupted thread's registers (ucontext_t)
};

// Called at crash time with the arguments already holding the reporter's path as argument 0.
// It must be async-signal-safe: add to the arguments (add, add_format) and nothing more.
using CrashFormatter = void (*)(const CrashInfo& info, CrashArguments& arguments, void* context);

struct CrashHandlerSettings {
  std::string reporter_path;
  CrashFormatter formatter = nullptr;
  void* formatter_context = nullptr;
  std::vector<int> signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
  int success_exit_code = 1;
  int message_fd = 1;  // standard output
  // Lines written on failure, formatted as format_signal_safe() does. Empty: nothing written.
  std::string start_failed_message;  // one argument: the errno value (int)
  std::string wait_failed_message;   // two: the reporter's process id, the errno value
  std::string exit_code_message;     // two: the reporter's process id, its exit code
  size_t argument_capacity = 4096;   // bytes of argument text, terminators included
  size_t max_arguments = 32;         // including argument 0
};

// Takes the settings and installs the handler for each signal, keeping the handlers it replaces.
// False when the settings are unusable (no reporter path, no signals) or a handler could not be
// installed; nothing is installed then. Installing again replaces the settings.
bool install_crash_handler(const CrashHandlerSettings& settings);

// Puts back the handlers that install_crash_handler() replaced.
void uninstall_crash_handler();

}  // namespace plat::sys
