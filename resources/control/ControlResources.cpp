#include "resources/control/ControlResources.h"

#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlDialogs.h"
#include "resources/control/ControlExcelStrings.h"
#include "resources/control/ControlStrings.h"

namespace resources {

namespace {

using plat::res::kAccelControl;
constexpr uint8_t kKey = plat::res::kAccelVirtualKey;

// The keys the shortcut menu's items name.
constexpr plat::res::AcceleratorEntry kControlKeys[] = {
    {kKey | kAccelControl, 'C', 57634},
    {kKey | kAccelControl, 'V', 57637},
    {kKey, 0x74, 317},  // F5
    {kKey | kAccelControl, 'X', 57635},
};

constexpr plat::res::AcceleratorResource kControlAccelerators[] = {
    {ids::kControlKeys, kControlKeys}};

}  // namespace

plat::res::ResourceModule& control_module() {
  // The control's tables (strings, dialogs, menus, keys) are added to it here as they come, inside
  // the static's initialiser so that racing first calls fill it once.
  static plat::res::ResourceModule& module = []() -> plat::res::ResourceModule& {
    static plat::res::ResourceModule m("control");
    m.add_strings(control_strings());
    m.add_dialogs(control_dialogs());
    m.add_strings(control_excel_strings());
    m.add_accelerators(kControlAccelerators);
    return m;
  }();
  return module;
}

}  // namespace resources
