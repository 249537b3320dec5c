#pragma once
// The program-wide crash handler. Both programs install it during static initialisation, before
// the application starts, with the value 1.
//
// On a fatal fault (a bad memory access, an illegal instruction, SIGFPE, abort) the faulting
// thread starts the error-reporting program, which lives in the program's own folder under its
// installed name (see VProgramFiles.h), with the arguments
//   <reporter path> <process id> 0x<address of the fault's record> <thread id> <value>
// and waits for it. Exit code 0 means the reporter has dealt with the crash: the program ends at
// once with exit code 1. Any other exit code is written to the standard output ("Exit code for
// process ID %d was %d") and the fault then ends the program as it would have without a
// handler; so does a reporter that cannot be started ("Failed to create process, error was
// %08X" with the system's error number) or waited for. Other threads run on meanwhile.
//
// The handler's destruction restores nothing: once installed it stays for the process's life.

#include <cstdint>
#include <string_view>

class VCrashHandler {
 public:
  // Installs the handler for the running program. False when it could not be installed (the
  // program's own path is unknown, or the system refused a signal handler); the program then
  // runs without one.
  static bool InstallCrashHandler(int32_t value);

  // As InstallCrashHandler, with the reporter looked for beside program_path, which must be
  // absolute; for tools and tests that stand in for a program.
  static bool InstallCrashHandlerFor(std::string_view program_path, int32_t value);

  // The value given at installation, 0 before.
  static int32_t GetInstalledValue();
};
