#include "resources/control/ControlResources.h"

#include "platform/res/ResourceModule.h"

namespace resources {

plat::res::ResourceModule& control_module() {
  // Filled inside the initialiser, which runs once even when threads race to the first call. The
  // control's tables (strings, dialogs, menus) are added here as they come.
  static plat::res::ResourceModule& module = []() -> plat::res::ResourceModule& {
    static plat::res::ResourceModule m("control");
    return m;
  }();
  return module;
}

}  // namespace resources
