#pragma once
// What the crash handler hands to the error-reporting program, which lives in the program's own
// folder: its path, and a command line naming the crashed process, the address of the fault's
// information inside it, the faulting thread and the value given when the handler was installed.
// Pure text work, so that the handler itself only has to start the program and wait for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The reporter's file name as the system knows it; the program-file table maps it to the
// installed name.
inline constexpr std::string_view kCrashReporterProgram = "VuxErrorReporting.exe";

// `program_path` with its file-name part replaced by `reporter_file_name` (a `\` counts as a
// separator too).
std::string VCrashReporterPath(std::string_view program_path, std::string_view reporter_file_name);

struct VCrashReport {
  uint32_t process_id = 0;
  uint64_t exception_address = 0;
  uint32_t thread_id = 0;
  int32_t install_value = 0;
};

// "\"<reporter>\" <pid> 0x<ADDRESS> <tid> <value>", the address in upper-case hexadecimal, cut to
// 259 characters as the reporter reads it.
std::string VCrashReporterCommandLine(std::string_view reporter_path, const VCrashReport& report);
// The same as separate arguments (the reporter's path first), for starting it without a shell;
// never cut.
std::vector<std::string> VCrashReporterArguments(std::string_view reporter_path,
                                                 const VCrashReport& report);
