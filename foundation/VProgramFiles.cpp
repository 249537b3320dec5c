/*
 * Holds the fixed table of program names, which VProgramFiles exposes whole and VLinuxProgramName
 * searches from the top, returning at the first match.
 */
#include "foundation/VProgramFiles.h"

#include <array>

#include "platform/base/AsciiCase.h"

namespace {

constexpr std::array kProgramFiles{
    VProgramFile{"Korvath.exe", "korvath"},
    VProgramFile{"ValdrinViewer.exe", "valdrinviewer"},
    VProgramFile{"Tessark.dll", "libtessark.so"},
    // The external error-reporting program the crash handler starts; not built here.
    VProgramFile{"VuxErrorReporting.exe", "vuxerrorreporting"},
};

}  // namespace

// The span points into a table of static storage, so callers may keep it.
std::span<const VProgramFile> VProgramFiles() { return kProgramFiles; }

std::string_view VLinuxProgramName(std::string_view system_name) {
  for (const VProgramFile& file : kProgramFiles) {
    if (plat::ascii_equal_ignoring_case(file.system_name, system_name)) return file.linux_name;
  }
  return {};
}
