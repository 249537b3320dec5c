// Every dialog template of the programs' module and of the control's names only pictures its own
// module holds: a picture control's bitmap or icon, and a dialog's menu. (The ids the code itself
// hands to the resource layer are checked while the menu sweep drives the programs.)

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "resources/ProgramResources.h"
#include "resources/control/ControlResources.h"

namespace resources::test {
namespace {

using plat::res::ResourceModule;
using plat::res::ResourceType;

// A picture control's text names its picture: "#129" or "129".
uint32_t picture_id(const std::string& text) {
  const size_t start = !text.empty() && text.front() == '#' ? 1 : 0;
  if (start >= text.size() || text.size() - start > 5) return 0;
  uint32_t id = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    id = id * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return id;
}

// The pictures and menus the module's dialog templates name that the module does not hold.
std::vector<std::string> missing_in(const ResourceModule& module, int* dialogs) {
  std::vector<std::string> missing;
  *dialogs = 0;
  for (uint32_t id = 1; id <= 0xFFFF; ++id) {
    const plat::res::DialogTemplate* dialog = module.find_dialog(id);
    if (dialog == nullptr) continue;
    ++*dialogs;
    const std::string where = module.name() + " dialog " + std::to_string(id);
    if (dialog->menu_id != 0 && module.find_menu(dialog->menu_id) == nullptr) {
      missing.push_back(where + ": menu " + std::to_string(dialog->menu_id));
    }
    for (const plat::res::DialogControl& control : dialog->controls) {
      if (control.class_name != "Static") continue;
      const uint32_t type = control.style & 0x1Fu;
      const bool bitmap = type == plat::res::style::kStaticBitmap;
      const bool icon = type == plat::res::style::kStaticIcon;
      if (!bitmap && !icon) continue;
      const uint32_t picture = picture_id(control.text);
      const ResourceType kind = bitmap ? ResourceType::kBitmap : ResourceType::kIcon;
      if (picture == 0 || module.find_file(kind, picture) == nullptr) {
        missing.push_back(where + ", control " + std::to_string(control.id) + ": " +
                          (bitmap ? "bitmap \"" : "icon \"") + control.text + "\"");
      }
    }
  }
  return missing;
}

// Picture controls whose picture the code names when the dialog shows, and why.
const std::map<std::string, std::string> kNamedWhenShown = {
    {"program dialog 153, control 1032: bitmap \"\"",
     "the pane prompt shows the picture of the step it asks for (move, target, remove, failure)"},
};

TEST(ResourceSweepTest, EveryDialogNamesOnlyPicturesAndMenusOfItsOwnModule) {
  install_program_resources();
  for (const ResourceModule* module : {&plat::res::program_module(), &control_module()}) {
    int dialogs = 0;
    const std::vector<std::string> missing = missing_in(*module, &dialogs);
    EXPECT_GT(dialogs, 0) << module->name();
    std::string all;
    for (const std::string& line : missing) {
      if (kNamedWhenShown.count(line) == 0) all += line + "\n";
    }
    EXPECT_TRUE(all.empty()) << all;
  }
}

}  // namespace
}  // namespace resources::test
