#include "resources/ProgramResources.h"

#include <mutex>

#include "platform/res/ResourceModule.h"
#include "resources/EmbeddedFiles.h"
#include "resources/strings/StringTables.h"

namespace resources {

void install_program_resources() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::res::ResourceModule& m = plat::res::program_module();
    // One table per subsystem; see strings/. Menus, dialog templates and accelerators come the
    // same way, one table per subsystem (m.add_menus, m.add_dialogs, m.add_accelerators).
    m.add_strings(framework_strings());
    m.add_strings(foundation_strings());
    m.add_strings(datamodel_strings());
    m.add_strings(prefs_strings());
    m.add_strings(fileio_strings());
    m.add_strings(shell_strings());
    m.add_strings(realtime_strings());
    m.add_files(program_files());
  });
}

}  // namespace resources
