/*
 * Builds the reporter's path and its arguments from a crash report, in two forms that carry the
 * same values in the same order: one quoted line of limited length, and a list of separate
 * strings.
 */
#include "foundation/VCrashReporterCommandLine.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The reporter reads at most this many characters, terminator included.
constexpr size_t kCommandLineLimit = 260;

std::string hex_address(uint64_t address) {
  // "0x", at most 16 digits and the terminator need 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIX64, address);
  return text;
}

}  // namespace

std::string VCrashReporterPath(std::string_view program_path, std::string_view reporter_file_name) {
  // The separator is kept: "/opt/app/prog" gives "/opt/app/" plus the reporter's name, and a path
  // without one gives the name alone.
  const size_t slash = program_path.find_last_of("/\\");
  std::string path(slash == std::string_view::npos ? std::string_view()
                                                   : program_path.substr(0, slash + 1));
  path += reporter_file_name;
  return path;
}

std::string VCrashReporterCommandLine(std::string_view reporter_path, const VCrashReport& report) {
  std::string line = "\"";
  line += reporter_path;
  line += "\" " + std::to_string(report.process_id) + " " + hex_address(report.exception_address) +
          " " + std::to_string(report.thread_id) + " " + std::to_string(report.install_value);
  // The cut takes the end of the line, so a very long path costs the last values first.
  if (line.size() > kCommandLineLimit - 1) line.resize(kCommandLineLimit - 1);
  return line;
}

std::vector<std::string> VCrashReporterArguments(std::string_view reporter_path,
                                                 const VCrashReport& report) {
  return {std::string(reporter_path), std::to_string(report.process_id),
          hex_address(report.exception_address), std::to_string(report.thread_id),
          std::to_string(report.install_value)};
}
