// Korvath, the authoring program.
#include <cstdio>
#include <cstring>

#include "foundation/VCrashHandler.h"
#include "resources/ProgramResources.h"

namespace {

// Installed during static initialisation, before the application starts, so that a fault while
// the program starts up reaches the error-reporting program too.
[[maybe_unused]] const bool g_crash_handler_installed = VCrashHandler::InstallCrashHandler(1);

}  // namespace

int main(int argc, char** argv) {
  resources::install_program_resources();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Korvath");
      return 0;
    }
  }
  return 0;
}
