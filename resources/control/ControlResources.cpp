#include "resources/control/ControlResources.h"

#include "platform/res/ResourceModule.h"
#include "resources/control/ControlDialogs.h"
#include "resources/control/ControlExcelStrings.h"
#include "resources/control/ControlStrings.h"

namespace resources {

plat::res::ResourceModule& control_module() {
  // The control's tables (strings, dialogs, menus) are added to it here as they come, inside the
  // static's initialiser so that racing first calls fill it once.
  static plat::res::ResourceModule& module = []() -> plat::res::ResourceModule& {
    static plat::res::ResourceModule m("control");
    m.add_strings(control_strings());
    m.add_dialogs(control_dialogs());
    m.add_strings(control_excel_strings());
    return m;
  }();
  return module;
}

}  // namespace resources
