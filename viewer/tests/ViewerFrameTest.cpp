// The viewer's main frame: the bars it keeps and the ones it leaves out, its toolbar, the bar
// layout under its own registry section with the data bar hidden at every start, Toggle All,
// and the Panes menu with no report open.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/fw/DialogBar.h"
#include "platform/fw/ToolBar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "resources/ViewerResources.h"
#include "shell/VMainFrame.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VProgressStatusBar.h"
#include "views/VViewText.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;

class ViewerFrameTest : public ViewerTest {
 protected:
  VMainFrame& frame() { return *app_->GetMainFrame(); }
};

TEST_F(ViewerFrameTest, KeepsTheViewingBarsAndLeavesOutTheAuthoringOnes) {
  start_viewer();
  EXPECT_EQ(frame().GetFormatBar(), nullptr);
  EXPECT_EQ(frame().GetClipboardFormat(), 0u);
  EXPECT_EQ(frame().GetScriptCount(), 0);
  ASSERT_NE(frame().GetStatusBar(), nullptr);
  EXPECT_EQ(frame().GetStatusBar()->count(), 4);
  EXPECT_EQ(frame().GetPlaybackTimer(), VMainFrame::kPlaybackTimerId);

  plat::fw::ToolBar& toolbar = *frame().GetToolBar();
  const uint32_t buttons[] = {0xE101, 0, 33181, 32775, 32777, 0, 32779, 32778, 0, 33012, 0, 0xE140};
  ASSERT_EQ(toolbar.count(), 12);
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(toolbar.button(i).id, buttons[i]) << i;
  // Each command button shows its picture: pixels other than the button's face.
  plat::ui::update_window(toolbar.handle());
  const std::shared_ptr<plat::gfx::Bitmap> surface = plat::ui::window_surface(toolbar.handle());
  ASSERT_TRUE(surface);
  for (int32_t i = 0; i < 12; ++i) {
    if (buttons[i] == 0) continue;
    const plat::Rect r = toolbar.item_rect(i);
    const plat::Color face = surface->pixel(r.left + 2, r.top + r.height() / 2);
    int32_t picture = 0;
    for (int32_t y = r.top + 3; y < r.bottom - 3; ++y) {
      for (int32_t x = r.left + 3; x < r.right - 3; ++x) picture += surface->pixel(x, y) != face;
    }
    EXPECT_GT(picture, 8) << buttons[i];
  }

  EXPECT_FALSE(frame().GetDataBar()->is_visible());
  EXPECT_TRUE(frame().GetTimeBar()->is_visible());
  stop_viewer();
  // No scripts file is written.
  EXPECT_FALSE(fs::exists(program_folder() + "/ValdrinScripts.vsc"));
}

TEST_F(ViewerFrameTest, TheDataBarIsHiddenAfterARestartAndTheLayoutIsTheViewersOwn) {
  start_viewer();
  EXPECT_TRUE(frame().execute_command(VMainFrame::kCmdToggleDataBar));
  EXPECT_TRUE(frame().GetDataBar()->is_visible());
  frame().show_control_bar(frame().GetTimeBar(), false);
  stop_viewer();

  start_viewer();
  EXPECT_FALSE(frame().GetDataBar()->is_visible());
  EXPECT_FALSE(frame().GetTimeBar()->is_visible());
  EXPECT_STREQ(frame().GetBarStateSection(), "VALDRIN_VIEWER_BAR_STATE");
}

TEST_F(ViewerFrameTest, ToggleAllTwiceRestoresEverything) {
  start_viewer();
  frame().show_control_bar(frame().GetDataBar(), true);
  const plat::Rect before = plat::ui::window_rect(frame().handle());
  ASSERT_TRUE(frame().HasMenuBar());

  EXPECT_TRUE(frame().execute_command(VMainFrame::kCmdToggleAll));
  EXPECT_TRUE(frame().IsFullScreen());
  EXPECT_FALSE(frame().HasMenuBar());
  plat::fw::ControlBar* bars[] = {frame().GetDataBar(), frame().GetTimeBar(), frame().GetToolBar(),
                                  frame().GetStatusBar()};
  for (plat::fw::ControlBar* bar : bars) EXPECT_FALSE(bar->is_visible()) << bar->bar_id();

  EXPECT_TRUE(frame().execute_command(VMainFrame::kCmdToggleAll));
  EXPECT_FALSE(frame().IsFullScreen());
  EXPECT_TRUE(frame().HasMenuBar());
  EXPECT_NE(plat::ui::window_style(frame().handle()) & plat::ui::ws::kCaption, 0u);
  EXPECT_EQ(plat::ui::window_rect(frame().handle()), before);
  for (plat::fw::ControlBar* bar : bars) EXPECT_TRUE(bar->is_visible()) << bar->bar_id();
}

TEST_F(ViewerFrameTest, WithNoReportThePanesMenuShowsNoPanesGreyed) {
  start_viewer();
  plat::menu::Menu* menu = plat::ui::window_menu(frame().handle());
  ASSERT_NE(menu, nullptr);
  frame().update_menu(*menu);
  const plat::menu::Menu* panes = menu->sub_menu(2);
  ASSERT_NE(panes, nullptr);
  EXPECT_EQ(panes->text(36600, plat::menu::kByCommand), "<No Panes>");
  EXPECT_NE(panes->state(36600, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  // The menu text of the data bar's item names F7, the key that shows and hides the data bar.
  const plat::menu::Menu* view = menu->sub_menu(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->text(VMainFrame::kCmdToggleDataBar, plat::menu::kByCommand), "Data Bar\tF7");
}

// The viewer keeps no report folder of its own: Open asks for a folder without naming one, so
// that the chooser opens where a report was last chosen, or at home, not in the program's
// folder.
TEST_F(ViewerFrameTest, OpenAsksForAReportFolderWithoutNamingOne) {
  start_viewer();
  prompts().expect_folder().cancel();
  ASSERT_TRUE(frame().execute_command(57601));
  const plat::prompt::FolderRequest* request = nullptr;
  for (const plat::testkit::PromptRecord& record : prompts().transcript()) {
    if (record.folder() != nullptr) request = record.folder();
  }
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->initial_folder, "");
}

TEST_F(ViewerFrameTest, TheTemplatesKeyStrokesReachTheirCommands) {
  const plat::res::AcceleratorTable* table = plat::res::find_accelerators(130);
  ASSERT_NE(table, nullptr);
  struct Case {
    plat::res::KeyStroke stroke;
    uint16_t command;
  };
  const Case cases[] = {
      {{'O', true, false, true, false}, 57601},
      {{plat::ui::vk::kF1 + 4, true, false, false, false}, 33010},
      {{plat::ui::vk::kF1 + 4, true, false, true, false}, 33168},
      {{plat::ui::vk::kF1 + 6, true, false, false, false}, 32838},
      {{plat::ui::vk::kF1 + 7, true, false, false, false}, 32839},
      {{plat::ui::vk::kLeft, true, true, false, false}, 1002},
      {{'Z', true, false, false, true}, 33026},
      {{'Q', true, false, false, true}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(table->translate(c.stroke), c.command) << c.command;
}

// A report opened from the command line takes the keys at once, as after a click into its text:
// the menu bar offers the text's own menu, and the keys a person presses reach the text (which
// the viewer only shows: what is typed changes nothing).
TEST_F(ViewerFrameTest, TheOpenedReportsTextTakesTheKeysWithoutAClickFirst) {
  const std::string folder = home().path() + "/E/Walk";
  write_pair(folder, "Walk");
  start_viewer(folder);
  ASSERT_EQ(open_reports().size(), 1u);
  VViewText* text = nullptr;
  for (plat::fw::View* view : open_reports().front()->views()) {
    if (auto* found = dynamic_cast<VViewText*>(view)) text = found;
  }
  ASSERT_NE(text, nullptr);

  plat::menu::Menu* bar = plat::ui::window_menu(frame().handle());
  ASSERT_NE(bar, nullptr);
  const uint32_t position =
      static_cast<uint32_t>(resources::kViewerViewMenuPosition + frame().menu_offset());
  EXPECT_EQ(bar->text(position, plat::menu::kByPosition).value_or(""), "&Text View");

  plat::testkit::DesktopInput input(
      clock(), [&](plat::ui::Message& m) { return app_->pre_translate_message(m); });
  text->InsertText("Knee");
  const std::string shown = plat::ui::window_text(text->GetRichEditCtrl2()->handle());
  const int32_t caret = text->GetRichEditCtrl2()->GetSel().min;
  input.key(plat::ui::vk::kLeft);
  EXPECT_EQ(text->GetRichEditCtrl2()->GetSel().min, caret - 1) << "the key reached the text";
  input.type("Left ");
  EXPECT_EQ(plat::ui::window_text(text->GetRichEditCtrl2()->handle()), shown);
}

}  // namespace
}  // namespace viewer::test
