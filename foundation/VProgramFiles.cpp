#include "foundation/VProgramFiles.h"

#include <array>

namespace {

constexpr std::array kProgramFiles{
    VProgramFile{"Korvath.exe", "korvath"},
    VProgramFile{"ValdrinViewer.exe", "valdrinviewer"},
    VProgramFile{"Tessark.dll", "libtessark.so"},
    // The external error-reporting program the crash handler starts; not built here.
    VProgramFile{"VuxErrorReporting.exe", "vuxerrorreporting"},
};

// Windows file names ignore the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::span<const VProgramFile> VProgramFiles() { return kProgramFiles; }

std::string_view VLinuxProgramName(std::string_view system_name) {
  for (const VProgramFile& file : kProgramFiles) {
    if (same_ignoring_case(file.system_name, system_name)) return file.linux_name;
  }
  return {};
}
