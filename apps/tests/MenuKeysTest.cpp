// The keys the menus name: every item of the authoring program's and the viewer's menus (the menu
// bar, the panes' view menus and the graph's context menus) and of the data-management control's
// shortcut menu whose text names a key after its tab gets the item's command for that key, from
// the program's accelerators or, for a pane's item, from the pane's own keys. Then the keys are
// pressed through the running programs and their commands seen to act.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/tests/MenuSweep.h"
#include "apps/tests/SweepFixture.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/ToolBar.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Provider.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/host/VTessark.h"
#include "resources/AuthoringMenus.h"
#include "resources/ViewMenus.h"
#include "resources/control/ControlResources.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/ViewerStrings.h"
#include "shell/VMainFrame.h"
#include "shell/testing/DataBarRows.h"
#include "views/CRichEditCtrl2.h"
#include "views/VFormatBar.h"
#include "views/VViewText.h"
#include "workspace/VViewWorkspace.h"

namespace sweep::test {
namespace {

namespace ui = plat::ui;
using plat::menu::MenuSnapshotItem;
using plat::res::KeyStroke;

// The key a menu text names after its tab ("Ctrl+F", "Ctrl-x", "SPACE", "F7", "DEL", "+", "-");
// nothing for a text without one or with a key this reader does not know.
std::optional<KeyStroke> ParseKey(std::string_view text) {
  const size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string rest(text.substr(tab + 1));
  std::transform(rest.begin(), rest.end(), rest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  KeyStroke key;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [name, flag] :
         {std::pair<std::string_view, bool KeyStroke::*>{"CTRL", &KeyStroke::control},
          {"SHIFT", &KeyStroke::shift},
          {"ALT", &KeyStroke::alt}}) {
      if (rest.size() > name.size() + 1 && rest.compare(0, name.size(), name) == 0 &&
          (rest[name.size()] == '+' || rest[name.size()] == '-')) {
        key.*flag = true;
        rest.erase(0, name.size() + 1);
        more = true;
      }
    }
  }
  if (rest == "SPACE") {
    key.key = ui::vk::kSpace;
  } else if (rest == "DEL" || rest == "DELETE") {
    key.key = ui::vk::kDelete;
  } else if (rest == "+") {
    key.key = 0x6B;  // the numeric keypad's plus
  } else if (rest == "-") {
    key.key = 0x6D;  // and minus
  } else if (rest.size() >= 2 && rest[0] == 'F' &&
             std::isdigit(static_cast<unsigned char>(rest[1]))) {
    const int n = std::stoi(rest.substr(1));
    if (n < 1 || n > 24) return std::nullopt;
    key.key = static_cast<uint16_t>(ui::vk::kF1 + n - 1);
  } else if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    key.key = static_cast<uint16_t>(rest[0]);
  } else {
    return std::nullopt;
  }
  return key;
}

TEST(MenuKeyText, ReadsTheKeysTheMenusName) {
  struct Case {
    const char* text;
    uint16_t key;
    bool control;
  };
  const Case cases[] = {
      {"Find\tCtrl+F", 'F', true},
      {"Cut Selected\tCtrl-x", 'X', true},
      {"Toggle All\tCtrl-F5", 0x74, true},
      {"Data Bar\tF7", 0x76, false},
      {"&Normalize Graph\tSPACE", 0x20, false},
      {"Delete Selected\tDEL", 0x2E, false},
      {"Increase Trace Width\t+", 0x6B, false},
      {"Decrease Trace Width\t-", 0x6D, false},
  };
  for (const Case& c : cases) {
    const std::optional<KeyStroke> key = ParseKey(c.text);
    ASSERT_TRUE(key.has_value()) << c.text;
    EXPECT_EQ(key->key, c.key) << c.text;
    EXPECT_EQ(key->control, c.control) << c.text;
  }
  EXPECT_FALSE(ParseKey("Save As &Template...").has_value());
}

// An item whose key rightly gives another command than the item's, or that no table holds.
struct KeyException {
  const char* program;  // "korvath", "valdrinviewer", "control"
  uint32_t item;
  uint32_t command;  // the command the key gives instead; 0: no table holds the key
  const char* reason;
};

const std::vector<KeyException> kKeyExceptions = {
    {"korvath", 33143, 33128,
     "the text pane's Ctrl+A gives 33128, which it takes as Select All (the graph pane takes the "
     "same key as Average Traces)"},
    {"valdrinviewer", 33143, 33128, "as in the authoring program"},
    {"control", 314, 0, "the tree's own key handling: Space marks the caret node"},
    {"control", 304, 0, "the tree's own key handling: Delete deletes the selected nodes"},
};

const KeyException* FindException(const std::string& program, uint32_t item) {
  for (const KeyException& e : kKeyExceptions) {
    if (program == e.program && item == e.item) return &e;
  }
  return nullptr;
}

// Each item of the menu whose text names a key: its command and the key.
void WalkKeyedItems(const std::vector<MenuSnapshotItem>& items,
                    const std::function<void(const MenuSnapshotItem&, const KeyStroke&)>& visit) {
  for (const MenuSnapshotItem& item : items) {
    if (!item.children.empty()) WalkKeyedItems(item.children, visit);
    if (std::optional<KeyStroke> key = ParseKey(item.text)) visit(item, *key);
  }
}

std::string Describe(const MenuSnapshotItem& item) {
  std::string text = item.text;
  std::replace(text.begin(), text.end(), '\t', ' ');
  return "\"" + text + "\" (" + std::to_string(item.id) + ")";
}

// Checks each keyed item of the menu against the tables (the first that gives the key a command
// decides) and the exceptions; returns how many keyed items it saw.
int CheckMenuKeys(const std::string& program, const std::string& menu_name,
                  const std::vector<MenuSnapshotItem>& items,
                  const std::vector<const plat::res::AcceleratorTable*>& tables) {
  int seen = 0;
  WalkKeyedItems(items, [&](const MenuSnapshotItem& item, const KeyStroke& key) {
    ++seen;
    uint16_t command = 0;
    for (const plat::res::AcceleratorTable* table : tables) {
      if (table != nullptr && (command = table->translate(key)) != 0) break;
    }
    if (command == item.id) return;
    if (const KeyException* e = FindException(program, item.id); e != nullptr) {
      EXPECT_EQ(command, e->command) << program << ", " << menu_name << ": " << Describe(item);
      return;
    }
    ADD_FAILURE() << program << ", " << menu_name << ": " << Describe(item) << " gives "
                  << (command == 0 ? std::string("no command") : std::to_string(command));
  });
  return seen;
}

std::vector<MenuSnapshotItem> MenuItems(uint32_t id) {
  const std::unique_ptr<plat::menu::Menu> menu = plat::menu::Menu::load(id);
  return menu ? menu->snapshot().items : std::vector<MenuSnapshotItem>{};
}

class MenuKeysTest : public SweepFixture {
 protected:
  // The messages waiting run as the program's loop runs them: through its key handling first.
  void Pump() {
    ui::Message m;
    for (int n = 0; n < 10000 && ui::peek_message(m, plat::kNullHandle, 0, 0, ui::kPmRemove); ++n) {
      if (app_->pre_translate_message(m)) continue;
      ui::translate_message(m);
      ui::dispatch_message(m);
    }
    ui::pump_pending();
  }
  // The key pressed and let go, with Ctrl (and Shift) held when asked, where the keyboard is.
  void Press(uint32_t key, bool control = false, bool shift = false) {
    if (control) ui::inject_key_down(ui::vk::kControl);
    if (shift) ui::inject_key_down(ui::vk::kShift);
    ui::inject_key_down(key);
    ui::inject_key_up(key);
    if (shift) ui::inject_key_up(ui::vk::kShift);
    if (control) ui::inject_key_up(ui::vk::kControl);
    Pump();
  }
  // A click near the window's lower right corner, as a person makes a pane the active one.
  void Click(plat::Handle window) {
    const plat::Rect on_screen = ui::window_rect(window);
    ui::inject_click(ui::MouseButton::Left, {on_screen.right - 6, on_screen.bottom - 6});
    Pump();
  }
  // The clipboard emptied, or holding the text.
  void PutOnClipboard(const std::string* text) {
    ASSERT_TRUE(ui::open_clipboard(app_->GetMainFrame()->handle()));
    ui::empty_clipboard();
    if (text != nullptr) ui::set_clipboard_text(*text);
    ui::close_clipboard();
  }
  std::string ClipboardText() {
    if (!ui::open_clipboard(app_->GetMainFrame()->handle())) return "<busy>";
    const std::string text = ui::clipboard_text().value_or("");
    ui::close_clipboard();
    return text;
  }
  static bool ClipboardHoldsAPicture() {
    return ui::is_clipboard_format_available(ui::cf::kBitmap) ||
           ui::is_clipboard_format_available(ui::cf::kEnhMetafile);
  }
  // The edit box of the format bar's font box.
  plat::Handle FontBox() {
    plat::Handle box = plat::kNullHandle;
    for (plat::Handle child : ui::children_of(app_->GetMainFrame()->GetFormatBar()->handle())) {
      if (ui::window_id(child) == VFormatBar::kFontBoxId) box = child;
    }
    for (plat::Handle child : ui::children_of(box)) {
      if (ui::window_class_name(child) == "Edit") return child;
    }
    return plat::kNullHandle;
  }

  // The checks of the menus of the program that runs: its menu bar with its own table, each
  // view menu with the pane's keys first, the graph's context menus with the graph pane's keys.
  void CheckProgramMenus(const std::string& program, uint32_t frame_menu) {
    const plat::res::AcceleratorTable* frame = plat::res::find_accelerators(frame_menu);
    ASSERT_NE(frame, nullptr);
    int seen = CheckMenuKeys(program, "menu bar", MenuItems(frame_menu), {frame});
    const std::vector<MenuSnapshotItem> views = MenuItems(resources::ids::kViewMenus);
    // The view menus in their order: graph, workspace, movie, text, multimedia, read-only text.
    const uint32_t pane_keys[] = {resources::ids::kGraphPaneKeys,
                                  resources::ids::kWorkspacePaneKeys,
                                  0,
                                  resources::ids::kTextPaneKeys,
                                  0,
                                  0};
    ASSERT_EQ(views.size(), std::size(pane_keys));
    for (size_t i = 0; i < views.size(); ++i) {
      const plat::res::AcceleratorTable* pane =
          pane_keys[i] != 0 ? plat::res::find_accelerators(pane_keys[i]) : nullptr;
      if (pane_keys[i] != 0) {
        ASSERT_NE(pane, nullptr) << views[i].text;
      }
      seen += CheckMenuKeys(program, views[i].text, views[i].children, {pane, frame});
    }
    seen +=
        CheckMenuKeys(program, "graph context menus", MenuItems(resources::ids::kGraphContextMenu),
                      {plat::res::find_accelerators(resources::ids::kGraphPaneKeys), frame});
    // The walk saw the menus: the menu bars and the panes name some twenty keys each.
    EXPECT_GT(seen, 20) << program;
  }

  // The authoring program with the control registered and the sample database open in it; null
  // when any of it failed.
  VTessark* StartWithTheSampleDatabase() {
    RegisterControl();
    if (HasFatalFailure()) return nullptr;
    StartAuthoring();
    VTessark* control = app_->GetMainFrame()->GetTessarkControl();
    const std::string root_file = database_ + "/GaitLab.tnf";
    if (control == nullptr || !control->OpenDatabaseFile(&root_file)) return nullptr;
    Pump();
    return control;
  }
  // The control's window under the point (client coordinates of the control).
  plat::Handle ControlWindowAt(plat::Point& point) {
    VTessark* control = app_->GetMainFrame()->GetTessarkControl();
    plat::Handle under = control->GetWindow();
    for (;;) {
      const plat::Handle child = ui::child_window_from_point(under, point);
      if (child == plat::kNullHandle || child == under) break;
      point = ui::map_point(under, child, point);
      under = child;
    }
    return under;
  }
  // The control's shortcut menu over the row at the point, shown and dismissed (the right click
  // selects the row's node).
  std::optional<plat::menu::MenuSnapshot> ControlMenuAt(plat::Point point) {
    provider_.take_menus();
    provider_.choose(0);
    const plat::Handle under = ControlWindowAt(point);
    ui::set_focus(under);
    right_click(Input(), under, point.x, point.y);
    std::vector<plat::menu::MenuSnapshot> menus = provider_.take_menus();
    if (menus.empty()) return std::nullopt;
    return menus.back();
  }

  // The control's shortcut menu for the selected node, as the menu key shows it.
  std::optional<plat::menu::MenuSnapshot> SelectedNodesMenu(plat::Handle tree) {
    provider_.take_menus();
    provider_.choose(0);
    ui::send_message(tree, ui::msg::kContextMenu, tree, ui::make_lparam(40, 40));
    Pump();
    std::vector<plat::menu::MenuSnapshot> menus = provider_.take_menus();
    if (menus.empty()) return std::nullopt;
    return menus.back();
  }
};

TEST_F(MenuKeysTest, EveryKeyTheMenusNameGivesTheItemsCommand) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  CheckProgramMenus("korvath", resources::ids::kAuthoringTemplate);
  StopProgram();
  StartViewer(home().path());
  CheckProgramMenus("valdrinviewer", resources::ids::kViewerTemplate);
}

TEST_F(MenuKeysTest, EveryKeyTheControlsShortcutMenuNamesGivesTheItemsCommand) {
  plat::prompt::ScopedProvider answers(provider_);
  VTessark* control = StartWithTheSampleDatabase();
  ASSERT_NE(control, nullptr);
  const std::optional<plat::menu::MenuSnapshot> menu = ControlMenuAt({30, 44});
  ASSERT_TRUE(menu.has_value());
  const plat::res::AcceleratorTable* keys =
      resources::control_module().find_accelerators(resources::ids::kControlKeys);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(CheckMenuKeys("control", "shortcut menu", menu->items, {keys}), 6);
}

// Ctrl+C in the Data Manager's tree copies the selected node for the control's own Paste: the
// patient's Paste, greyed before, is offered once the session is copied.
TEST_F(MenuKeysTest, CtrlCInTheDataManagersTreeCopiesTheNode) {
  plat::prompt::ScopedProvider answers(provider_);
  VTessark* control = StartWithTheSampleDatabase();
  ASSERT_NE(control, nullptr);
  const std::string session_file = database_ + "/Ann/Gait1/Gait1.Session 1.tnf";
  const int32_t session = control->GetNodeIDFromPath(&session_file);
  ASSERT_NE(session, 0);
  const std::string patient_type = "PATIENT";
  const int32_t patient = control->GetParentNodeOfType(session, &patient_type);
  ASSERT_NE(patient, 0);
  plat::Point row{30, 26};
  const plat::Handle tree = ControlWindowAt(row);
  // The patient's shortcut menu, with nothing copied yet.
  control->SetActiveNode(patient);
  Pump();
  std::optional<plat::menu::MenuSnapshot> before = SelectedNodesMenu(tree);
  ASSERT_TRUE(before.has_value());
  ASSERT_NE(before->find(57637), nullptr);
  EXPECT_FALSE(before->can_choose(57637));

  control->SetActiveNode(session);
  Pump();
  ui::set_focus(tree);
  Press('C', true);

  control->SetActiveNode(patient);
  Pump();
  std::optional<plat::menu::MenuSnapshot> after = SelectedNodesMenu(tree);
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->can_choose(57637)) << "Paste is not offered: nothing was copied";
}

// Ctrl+C, Ctrl+Insert and the other clipboard keys with a graph or the 3-D pane focused run the
// frame's Copy for the pane, as Edit > Copy does: the pane's picture goes to the clipboard.
TEST_F(MenuKeysTest, CtrlCInAGraphOrThe3DPaneCopiesThePanesPicture) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  for (plat::fw::Wnd* pane : {PaneOf<VViewGraph>(), PaneOf<VViewWorkspace>()}) {
    ASSERT_NE(pane, nullptr);
    for (const auto& [key, control] :
         {std::pair{uint32_t{'C'}, true}, std::pair{uint32_t{ui::vk::kInsert}, true}}) {
      Click(pane->handle());
      ASSERT_EQ(ui::focus_window(), pane->handle());
      PutOnClipboard(nullptr);
      Press(key, control);
      EXPECT_TRUE(ClipboardHoldsAPicture())
          << ui::window_class_name(pane->handle()) << ", key " << key;
    }
  }
}

// A text box keeps its own clipboard keys and Delete while a graph is the active pane: each
// works on the box's text and the graph's picture never reaches the clipboard.
TEST_F(MenuKeysTest, ATextBoxCutsCopiesPastesAndDeletesWithItsOwnKeys) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  auto* graph = dynamic_cast<VViewGraph*>(PaneOf<VViewGraph>());
  ASSERT_NE(graph, nullptr);
  const plat::Handle box = FontBox();
  ASSERT_NE(box, plat::kNullHandle);
  struct Case {
    const char* name;
    uint32_t key;
    bool control;
    bool shift;
    const char* box_after;        // "Walking trial" with "Walking" selected, before the key
    const char* clipboard_after;  // "Run" before the key
  };
  const Case cases[] = {
      {"Ctrl+C", 'C', true, false, "Walking trial", "Walking"},
      {"Ctrl+Insert", ui::vk::kInsert, true, false, "Walking trial", "Walking"},
      {"Ctrl+X", 'X', true, false, " trial", "Walking"},
      {"Shift+Delete", ui::vk::kDelete, false, true, " trial", "Walking"},
      {"Ctrl+V", 'V', true, false, "Run trial", "Run"},
      {"Shift+Insert", ui::vk::kInsert, false, true, "Run trial", "Run"},
      {"Delete", ui::vk::kDelete, false, false, " trial", "Run"},
  };
  for (const Case& c : cases) {
    Click(graph->handle());
    ui::set_focus(box);
    ui::set_window_text(box, "Walking trial");
    ui::send_message(box, plat::ctl::em::kSetSel, 0, 7);
    const std::string run = "Run";
    PutOnClipboard(&run);
    Press(c.key, c.control, c.shift);
    EXPECT_EQ(ui::window_text(box), c.box_after) << c.name;
    EXPECT_EQ(ClipboardText(), c.clipboard_after) << c.name;
    EXPECT_FALSE(ClipboardHoldsAPicture()) << c.name << " copied the graph";
  }
}

// Ctrl+C and Ctrl+V in the text pane copy and paste its text through the pane's own commands.
TEST_F(MenuKeysTest, CtrlCAndCtrlVInTheTextPaneCopyAndPasteItsText) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  auto* text = dynamic_cast<VViewText*>(PaneOf<VViewText>());
  ASSERT_NE(text, nullptr);
  CRichEditCtrl2* control = text->GetRichEditCtrl2();
  ui::set_focus(control->handle());
  Pump();
  ui::set_window_text(control->handle(), "Left foot contact");
  control->SetSel(0, 4);
  PutOnClipboard(nullptr);
  Press('C', true);
  EXPECT_EQ(ClipboardText(), "Left");
  EXPECT_FALSE(ClipboardHoldsAPicture());
  control->SetSel(5, 9);
  Press('V', true);
  EXPECT_EQ(ui::window_text(control->handle()), "Left Left contact");
}

// Ctrl+C in the data bar's tree copies the selected folder for the bar's Paste, and Ctrl+V
// pastes it: the frame routes the keys to the bar while its tree has the keyboard.
TEST_F(MenuKeysTest, CtrlCAndCtrlVInTheDataBarsTreeCopyAndPasteTheFolder) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  VTreeDialogbar* bar = Bar();
  VTreeNode* root = Root();
  ASSERT_NE(root, nullptr);
  auto* trial = dynamic_cast<VTreeNode*>(Find(trial_path_));
  ASSERT_NE(trial, nullptr);
  const int32_t trials = root->GetChildCount();
  // The trial chosen with a click on its item in the bar's tree, which then has the keyboard.
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, trial));
  app_->GetMainFrame()->ClearNodeClipboard();
  Press('C', true);
  EXPECT_TRUE(app_->GetMainFrame()->HasCopiedNodes());
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, trial));
  Press('V', true);
  EXPECT_EQ(root->GetChildCount(), trials + 1);
}

// Ctrl+F and Ctrl+R in the text pane open the find and the replace dialog.
TEST_F(MenuKeysTest, CtrlFAndCtrlRInTheTextPaneOpenTheFindDialogs) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  auto* text = dynamic_cast<VViewText*>(PaneOf<VViewText>());
  ASSERT_NE(text, nullptr);
  for (const uint32_t key : {'F', 'R'}) {
    ui::set_focus(text->GetRichEditCtrl2()->handle());
    const int asked = provider_.asked();
    Press(key, true);
    EXPECT_EQ(provider_.asked(), asked + 1) << static_cast<char>(key);
    EXPECT_NE(provider_.last().find(key == 'F' ? "Find" : "Replace"), std::string::npos)
        << provider_.last();
  }
}

// A Space typed into a box of the frame's bars stays a typed space, while a graph pane is the
// active pane; in the graph pane it is the pane's Normalize Graph.
TEST_F(MenuKeysTest, SpaceActsOnlyInTheGraphPane) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  auto* graph = dynamic_cast<VViewGraph*>(PaneOf<VViewGraph>());
  ASSERT_NE(graph, nullptr);
  ui::set_focus(graph->handle());
  Pump();
  // The trial's events give the graph's trace an event context: the graph can be normalised.
  const plat::fw::CommandState start = graph->query_state(VViewGraph::kCommandNormalizeGraph);
  ASSERT_TRUE(start.enabled());

  // The font box of the format bar, typed into.
  VFormatBar* boxes = app_->GetMainFrame()->GetFormatBoxes();
  ASSERT_NE(boxes, nullptr);
  plat::Handle box = plat::kNullHandle;
  for (plat::Handle child : ui::children_of(app_->GetMainFrame()->GetFormatBar()->handle())) {
    if (ui::window_id(child) == VFormatBar::kFontBoxId) box = child;
  }
  ASSERT_NE(box, plat::kNullHandle);
  for (plat::Handle child : ui::children_of(box)) {
    if (ui::window_class_name(child) == "Edit") box = child;
  }
  ui::set_focus(box);
  ui::set_window_text(box, "Liberation");
  ui::send_message(box, plat::ctl::em::kSetSel, 10, 10);
  Press(ui::vk::kSpace);
  EXPECT_EQ(ui::window_text(box), "Liberation ");
  EXPECT_EQ(graph->query_state(VViewGraph::kCommandNormalizeGraph).check().value_or(0),
            start.check().value_or(0));

  ui::set_focus(graph->handle());
  Press(ui::vk::kSpace);
  EXPECT_NE(graph->query_state(VViewGraph::kCommandNormalizeGraph).check().value_or(0),
            start.check().value_or(0));
}

// In the viewer F7 shows and hides the data bar and F8 the time bar, as their items say.
TEST_F(MenuKeysTest, TheViewersF7AndF8ToggleTheBarsTheirItemsName) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  ASSERT_TRUE(ActiveReport()->do_file_save());
  StopProgram();
  StartViewer(report_folder());
  ASSERT_NE(ActiveReport(), nullptr);
  VMainFrame* main = app_->GetMainFrame();
  plat::fw::DialogBar* time_bar = main->GetTimeBar();
  ASSERT_NE(time_bar, nullptr);
  ASSERT_TRUE(time_bar->is_visible());
  ASSERT_FALSE(Bar()->is_visible());
  ui::set_focus(main->handle());

  Press(ui::vk::kF1 + 7);  // F8
  EXPECT_FALSE(time_bar->is_visible());
  EXPECT_FALSE(Bar()->is_visible());
  Press(ui::vk::kF1 + 6);  // F7
  EXPECT_TRUE(Bar()->is_visible());
  EXPECT_FALSE(time_bar->is_visible());
}

}  // namespace
}  // namespace sweep::test
