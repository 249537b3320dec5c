// The authoring program's menu bar: its pop-ups, the File commands, and that every item reaches
// a handler of the program's command routing, a framework command, or one of the commands whose
// handlers the program does not carry yet (the frame greys those).

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileio/VFileManager.h"
#include "platform/fw/DialogBar.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/AuthoringMenus.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "views/VPanedWnd.h"

namespace shell::test {
namespace {

using plat::menu::Menu;

// Every command item of the menu and its pop-ups, in menu order.
void collect_ids(const Menu& menu, std::vector<uint32_t>& ids) {
  for (int i = 0; i < menu.count(); ++i) {
    if (const Menu* sub = menu.sub_menu(i)) {
      collect_ids(*sub, ids);
    } else if (menu.item_id(i) != 0) {
      ids.push_back(menu.item_id(i));
    }
  }
}

class AuthoringMenuTest : public ShellTest {
 protected:
  VMainFrame& frame() { return *app_->GetMainFrame(); }
  Menu& menu_bar() {
    Menu* menu = plat::ui::window_menu(frame().handle());
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  // Opens a saved empty report, so that the report's frame, view and document take part in the
  // routing.
  void open_report() {
    const std::string folder = home().path() + "/Gait1";
    std::filesystem::create_directories(folder);
    write_report(folder);
    ASSERT_NE(app_->open_document_file(folder), nullptr);
    plat::ui::pump_pending();
    ASSERT_NE(GetActiveFrameResource().GetActiveDocument(), nullptr);
  }
};

// Standard commands of the framework: the report document's open, save and close steps, the
// clipboard and undo commands that the focused window or the report carries, and the frame's
// window arrangement.
const std::set<uint32_t> kFrameworkCommands = {
    57602, 57603, 57604,  // Close, Save, Save As
    57643, 57644,         // Undo, Redo
    57635, 57634, 57637,  // Cut, Copy, Paste
    57649, 57650, 57651,  // Arrange Icons, Cascade, Tile
};

// Items whose handlers the program does not carry yet; the frame greys them until it does.
const std::set<uint32_t> kNotYetHandled = {};

TEST_F(AuthoringMenuTest, TheMenuBarHasTheProgramsPopupsAndTheFileCommands) {
  start_app();
  Menu& menu = menu_bar();
  std::vector<std::string> titles;
  for (int i = 0; i < menu.count(); ++i) {
    ASSERT_NE(menu.sub_menu(i), nullptr) << i;
    titles.push_back(menu.text(static_cast<uint32_t>(i), plat::menu::kByPosition).value_or(""));
  }
  const std::vector<std::string> expected{"&File",   "&Edit",       "&View", "&Data",
                                          "&Window", "&Graph View", "&Help"};
  EXPECT_EQ(titles, expected);
  // The focused view's pop-up sits where the frame looks for it: position 5 of at most seven.
  EXPECT_EQ(titles[resources::kAuthoringViewMenuPosition], "&Graph View");

  const Menu* file = menu.sub_menu(0);
  ASSERT_NE(file, nullptr);
  const std::pair<uint32_t, const char*> items[] = {
      {57600, "&New... (Blank)\tCtrl+N"},
      {57601, "&Open...\tCtrl+O"},
      {57603, "Save"},
      {33863, "Load Subject Model..."},
      {33864, "Save Subject Model"},
      {33360, "Save Subject Model As..."},
      {57665, "E&xit"},
  };
  for (const auto& [id, text] : items) {
    EXPECT_EQ(file->text(id, plat::menu::kByCommand), std::optional<std::string>(text)) << id;
  }
  // The subject model's files are the File menu's, not the Data menu's.
  const Menu* data = menu.sub_menu(3);
  ASSERT_NE(data, nullptr);
  for (uint32_t id : {33863u, 33864u, 33360u}) EXPECT_EQ(data->position_of(id), -1) << id;
  // Items without a handler are greyed; the program's own are not.
  frame().update_menu(menu);
  EXPECT_EQ(menu.state(57600, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  EXPECT_EQ(menu.state(57664, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  EXPECT_EQ(menu.state(33010, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  for (uint32_t id : kNotYetHandled) {
    EXPECT_NE(menu.state(id, plat::menu::kByCommand) & plat::menu::kGrayed, 0u) << id;
  }
  // Save Data waits for a node selected in the data bar.
  EXPECT_NE(menu.state(33005, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  // Exit ends the program through the menu.
  EXPECT_TRUE(frame().has_command_handler(57665));
  stop_app();
}

TEST_F(AuthoringMenuTest, EveryItemIsRoutedOrAFrameworkCommandOrListedAsNotYetHandled) {
  start_app();
  open_report();
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  std::vector<uint32_t> ids;
  collect_ids(menu_bar(), ids);
  std::set<uint32_t> seen;
  for (uint32_t id : ids) {
    EXPECT_TRUE(seen.insert(id).second) << "twice in the menu: " << id;
    bool updated = false;
    frame().query_state(id, &updated);
    // A report frame always shows its text view, whose routing ends at the report.
    const bool routed =
        frame().has_command_handler(id) || updated || report->has_command_handler(id);
    const bool framework = kFrameworkCommands.count(id) != 0;
    const bool waiting = kNotYetHandled.count(id) != 0;
    EXPECT_TRUE(routed || framework || waiting) << "no handler for " << id;
    // A command that gains a handler leaves the waiting list.
    EXPECT_FALSE(routed && waiting) << "handled now, still listed as waiting: " << id;
  }

  // The other way round: every command the program carries out for the user has an item.
  // (33167 has only its accelerator; 33080 and 33252 are posted by the program itself.)
  const uint32_t handled[] = {
      57600, 57601, 57616, 57665, 57664,                       // application
      33181, 33182, 33183, 33310, 33311,                       // real time, analogue
      32859, 32858, 33251, 33032, 33033, 33280, 33396,         // templates, export, Excel
      32782, 33005, 33863, 33864, 33360,                       // file manager
      33010, 33011, 32838, 32839, 32818, 59392, 59393, 33168,  // bars
      32775, 32777, 32779, 32778,                              // panes, going back and forth
  };
  for (uint32_t id : handled) {
    bool updated = false;
    frame().query_state(id, &updated);
    EXPECT_TRUE(frame().has_command_handler(id) || updated || report->has_command_handler(id))
        << id;
    EXPECT_TRUE(seen.count(id) != 0) << "no menu item for " << id;
  }
  stop_app();
}

TEST_F(AuthoringMenuTest, TheKeysTheMenuNamesReachTheirCommands) {
  start_app();
  const plat::res::AcceleratorTable* keys =
      plat::res::find_accelerators(resources::ids::kAuthoringTemplate);
  ASSERT_NE(keys, nullptr);
  struct Case {
    plat::res::KeyStroke stroke;
    uint16_t command;
  };
  const Case cases[] = {
      {{'N', true, false, true, false}, 57600},
      {{'O', true, false, true, false}, 57601},
      {{'S', true, false, true, false}, 57603},
      {{'Q', true, false, true, false}, 32782},
      {{'M', true, false, true, false}, 32775},  // Move and Remove a pane
      {{'E', true, false, true, false}, 32777},
      {{0x71, true}, 33126},  // F2
      {{0x74, true}, 33010},
      {{0x74, true, false, true}, 33168},  // F5
      {{0x76, true}, 32838},
      {{0x77, true}, 32839},  // F7, F8
      {{'A', true, true, true, true}, 33167},
      {{'A', true, false, true}, 0},
      // Cut, Copy, Paste and Delete, each with its Insert and Delete forms too.
      {{'X', true, false, true}, 57635},
      {{0x2E, true, true}, 57635},  // Shift+Delete
      {{'C', true, false, true}, 57634},
      {{0x2D, true, false, true}, 57634},  // Ctrl+Insert
      {{'V', true, false, true}, 57637},
      {{0x2D, true, true}, 57637},  // Shift+Insert
      {{0x2E, true}, 32845},        // Delete
      {{'C', true, true, true}, 0},
      {{0x27, true}, 32783},
      {{0x25, true}, 32785},  // Right, Left: a frame's step
      {{0x26, true}, 32781},
      {{0x28, true}, 32780},  // Up, Down: play
      {{0x27, true, true}, 1023},
      {{0x25, true, false, true}, 33008},  // Shift+Right, Ctrl+Left
  };
  for (const Case& c : cases) EXPECT_EQ(keys->translate(c.stroke), c.command) << c.stroke.key;

  // Every key names a command of the menu, but the one without an item and the time bar's.
  const std::set<uint32_t> without_item = {33167, 32781, 32780, 32783, 32785,
                                           1023,  1002,  33007, 33008};
  std::vector<uint32_t> ids;
  collect_ids(menu_bar(), ids);
  for (const plat::res::AcceleratorEntry& entry : keys->entries()) {
    if (without_item.count(entry.command) != 0) continue;
    EXPECT_NE(std::find(ids.begin(), ids.end(), entry.command), ids.end()) << entry.command;
  }

  // The frame took the table: F7 shows and hides the data bar.
  const bool shown = frame().GetDataBar()->is_visible();
  plat::ui::Message f7;
  f7.window = frame().handle();
  f7.message = plat::ui::msg::kKeyDown;
  f7.wparam = 0x76;
  EXPECT_TRUE(frame().translate_accelerator(f7));
  EXPECT_NE(frame().GetDataBar()->is_visible(), shown);
  EXPECT_TRUE(frame().translate_accelerator(f7));
  EXPECT_EQ(frame().GetDataBar()->is_visible(), shown);
  stop_app();
}

}  // namespace
}  // namespace shell::test
