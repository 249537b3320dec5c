#include "resources/ProgramResources.h"

#include <mutex>

#include "platform/res/ResourceModule.h"
#include "resources/strings/StringTables.h"

namespace resources {

void install_program_resources() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::res::ResourceModule& m = plat::res::program_module();
    // One table per subsystem; see strings/.
    m.add_strings(foundation_strings());
    m.add_strings(datamodel_strings());
  });
}

}  // namespace resources
