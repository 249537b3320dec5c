#include "resources/control/ControlResources.h"

#include "platform/res/ResourceModule.h"

namespace resources {

plat::res::ResourceModule& control_module() {
  // The control's tables (strings, dialogs, menus) are added to it here as they come, inside the
  // static's initialiser so that racing first calls fill it once.
  static plat::res::ResourceModule module("control");
  return module;
}

}  // namespace resources
