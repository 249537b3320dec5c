#include "foundation/VCrashHandler.h"

#include <atomic>
#include <string>

#include "foundation/VCrashReporterCommandLine.h"
#include "foundation/VProgramFiles.h"
#include "platform/sys/CrashHandler.h"
#include "platform/sys/Process.h"

namespace {

// Read by the formatter inside the signal handler: a lock-free atomic is safe there.
std::atomic<int32_t> g_installed_value{0};
static_assert(std::atomic<int32_t>::is_always_lock_free);

// The reporter's arguments after its path, as VCrashReporterArguments gives them; formatted
// here without allocating, since this runs at crash time. The fault's record is the signal's
// information inside the crashed process.
void format_report(const plat::sys::CrashInfo& info, plat::sys::CrashArguments& arguments, void*) {
  arguments.add_format("%u", info.process_id);
  arguments.add_format("0x%llX",
                       static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.info)));
  arguments.add_format("%u", info.thread_id);
  arguments.add_format("%d", g_installed_value.load());
}

}  // namespace

bool VCrashHandler::InstallCrashHandler(int32_t value) {
  return InstallCrashHandlerFor(plat::sys::program_path(), value);
}

bool VCrashHandler::InstallCrashHandlerFor(std::string_view program_path, int32_t value) {
  // A relative path would start whatever program of that name the working folder holds.
  if (program_path.empty() || program_path.front() != '/') return false;

  plat::sys::CrashHandlerSettings settings;
  settings.reporter_path =
      VCrashReporterPath(program_path, VLinuxProgramName(kCrashReporterProgram));
  settings.formatter = format_report;
  settings.success_exit_code = 1;
  settings.message_fd = 1;
  settings.start_failed_message = "Failed to create process, error was %08X\n";
  settings.wait_failed_message = "Failed to wait for process ID %d, error was 0x%08X\n";
  settings.exit_code_message = "Exit code for process ID %d was %d\n";

  g_installed_value.store(value);
  return plat::sys::install_crash_handler(settings);
}

int32_t VCrashHandler::GetInstalledValue() { return g_installed_value.load(); }
