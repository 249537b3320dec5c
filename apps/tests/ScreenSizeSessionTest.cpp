// The authoring program on a screen smaller than the usual 1920x1080, only through the screen: its
// main window takes the display's size (time bar and status bar on the screen), full screen is
// the screen's size, and a pop-up menu (with any sub-menu) opened near the right and bottom edges
// stays on the screen. Keys and clicks go through the X test extension; the test reaches into no
// object of the program.
//
// With KORVATH_PICTURES naming a folder, a picture of the screen is kept there for each step.
// Skipped when Xvfb or the X test extension is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/present/testsupport/DesktopDriver.h"

// Last: the key symbols are plain macros.
#include <X11/keysym.h>

namespace korvath::session::test {
namespace {

namespace fs = std::filesystem;
namespace ts = plat::present::testsupport;

constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

class ScreenSizeSessionTest : public desktop_test::DesktopSession {
 protected:
  ScreenSizeSessionTest() : DesktopSession("screen-session", "screen-") {}
  plat::Size screen_size() const override { return {kScreenWidth, kScreenHeight}; }

  void start() { start_korvath(); }
  std::optional<ts::Place> main_window() { return DesktopSession::main_window("Korvath"); }
  // The shown pop-up menus, left to right: on this screen a long menu can be nearly as tall as
  // the screen.
  std::vector<ts::Place> open_menus(const ts::Place& main) {
    return DesktopSession::open_menus(main, {800, 1 << 20});
  }
  std::vector<ts::Place> wait_for_menus(const ts::Place& main, size_t count,
                                        std::chrono::milliseconds patience = ts::kPatience) {
    std::vector<ts::Place> menus;
    screen_.eventually(
        [&] {
          menus = open_menus(main);
          return menus.size() >= count;
        },
        patience);
    return menus;
  }
  static bool on_screen(const ts::Place& p) {
    return p.x >= 0 && p.y >= 0 && p.x + p.width <= kScreenWidth && p.y + p.height <= kScreenHeight;
  }
  // A click away from the menus (in the text pane) closes them, as on every desktop.
  bool close_menus(const ts::Place& main) {
    if (open_menus(main).empty()) return true;
    screen_.click(main.x + main.width / 2, main.y + main.height / 2);
    return screen_.eventually([&] { return open_menus(main).empty(); }, std::chrono::seconds(10));
  }
};

TEST_F(ScreenSizeSessionTest, TheMainWindowFullScreenAndMenusKeepToASmallerScreen) {
  start();
  // 1. The main window fills the 1600x1000 screen, not more: its bars are on it.
  std::optional<ts::Place> main;
  ASSERT_TRUE(screen_.eventually([&] {
    main = main_window();
    return main && main->width >= 1400 && main->height >= 900;
  })) << "no main window";
  ASSERT_TRUE(wait_for_keyboard(*main));
  keep_picture("1-main-window");
  EXPECT_TRUE(on_screen(*main)) << "the main window stands at " << main->x << "," << main->y << " "
                                << main->width << "x" << main->height;
  EXPECT_EQ(main->width, kScreenWidth);
  EXPECT_EQ(main->height, kScreenHeight);

  // 2. A new report (File > New, a folder "r1" in the Report Root Directory): its text pane fills
  //    the frame.
  std::optional<ts::Place> dialog;
  ASSERT_TRUE(make_report("r1", &dialog)) << "the new report did not open";
  ASSERT_TRUE(dialog) << "File > New showed no folder dialog";
  EXPECT_TRUE(on_screen(*dialog));
  main = main_window();
  ASSERT_TRUE(main);
  ASSERT_TRUE(wait_for_keyboard(*main)) << "the keyboard did not return to the main window";
  screen_.pause(std::chrono::milliseconds(1500));
  keep_picture("2-new-report");

  // 3. A right click near the screen's bottom-right corner (the text pane, above the time bar)
  //    opens a menu that lies on the screen; its sub-menus, opened where the pointer rests on
  //    their items, lie on the screen too, on the menu's left where there is no room on its
  //    right.
  const int near_x = kScreenWidth - 60, near_y = kScreenHeight - 230;
  screen_.click(near_x, near_y);
  screen_.click(near_x, near_y, 3);
  std::vector<ts::Place> menus = wait_for_menus(*main, 1, std::chrono::seconds(10));
  keep_picture("3-right-click");
  ASSERT_FALSE(menus.empty()) << "no menu opened at the corner";
  keep_picture("3-corner-menu");
  const ts::Place menu = menus.front();
  EXPECT_TRUE(on_screen(menu)) << "the menu stands at " << menu.x << "," << menu.y << " "
                               << menu.width << "x" << menu.height;
  EXPECT_LE(menu.x + menu.width, near_x + 1) << "the menu did not open to the pointer's left";
  int sub_menus = 0;
  for (int y = menu.y + 10; y < menu.y + menu.height; y += 19) {
    screen_.move_to(menu.x + 30, y);
    std::vector<ts::Place> now = wait_for_menus(*main, 2, std::chrono::milliseconds(700));
    if (now.size() < 2) continue;
    ++sub_menus;
    keep_picture("3-corner-sub-menu-" + std::to_string(sub_menus));
    for (const ts::Place& p : now) {
      EXPECT_TRUE(on_screen(p)) << "a sub-menu stands at " << p.x << "," << p.y << " " << p.width
                                << "x" << p.height;
    }
    EXPECT_LE(now.front().x + now.front().width, menu.x + 2)
        << "the sub-menu did not open on the menu's left";
  }
  ASSERT_TRUE(close_menus(*main)) << "the menus stayed open";

  // 4. F5 (Title Bar) shows the program full screen: exactly the screen, the frame outside it.
  ASSERT_TRUE(wait_for_keyboard(*main));
  // The caption: it goes when the program shows full screen.
  std::shared_ptr<plat::gfx::Bitmap> caption = screen_.grab(0, 0, kScreenWidth, 16);
  ASSERT_TRUE(caption);
  screen_.press(XK_F5);
  std::optional<ts::Place> full;
  const bool full_screen = screen_.eventually([&] {
    full = main_window();
    auto top = screen_.grab(0, 0, kScreenWidth, 16);
    return full && full->x == 0 && full->y == 0 && full->width == kScreenWidth &&
           full->height == kScreenHeight && top &&
           ts::share_of_pixels_differing(*top, *caption, 8) > 0.2;
  });
  keep_picture("4-full-screen");
  EXPECT_TRUE(full_screen) << "full screen stands at " << (full ? full->x : -1) << ","
                           << (full ? full->y : -1) << " " << (full ? full->width : -1) << "x"
                           << (full ? full->height : -1);
  screen_.press(XK_F5);
  keep_picture("4-back");
}

// The usual 1920x1080 screen, where the data bar's rows stand where the first session finds them.
class GraphViewMenuSessionTest : public ScreenSizeSessionTest {
 protected:
  plat::Size screen_size() const override { return {1920, 1080}; }
};

// A click on a graph pane makes the main menu's Graph View its own: Alt+G and a click on "Graph
// View" in the menu bar open it with the graph's commands.
TEST_F(GraphViewMenuSessionTest, TheGraphViewMenuFollowsTheClickedGraphPane) {
  ASSERT_FALSE(test_trial().empty());
  start();
  std::optional<ts::Place> main;
  ASSERT_TRUE(screen_.eventually([&] {
    main = main_window();
    return main && main->width >= 1600 && main->height >= 900;
  })) << "no main window";
  ASSERT_TRUE(wait_for_keyboard(*main));
  // A new report, a trial imported into it (its path typed into the file chooser).
  std::optional<ts::Place> dialog;
  ASSERT_TRUE(make_report("g1", &dialog)) << "the new report did not open";
  ASSERT_TRUE(wait_for_keyboard(*main));
  ASSERT_TRUE(import_trial(*main, test_trial())) << "the trial did not show in the data bar";
  // Its trajectories, the first marker's menu, Components, the first component: a graph pane.
  ASSERT_TRUE(show_trajectories(*main)) << "the trajectories did not show";
  std::shared_ptr<plat::gfx::Bitmap> text_only = screen_.grab(*main);
  screen_.click(main->x + 60, main->y + 526, 3);
  std::vector<ts::Place> menus = wait_for_menus(*main, 1);
  ASSERT_FALSE(menus.empty()) << "the marker has no menu";
  const ts::Place marker_menu = menus.front();
  bool components = false;
  for (int y = marker_menu.y + 10; !components && y < marker_menu.y + marker_menu.height; y += 19) {
    screen_.move_to(marker_menu.x + 30, y);
    components = wait_for_menus(*main, 2, std::chrono::milliseconds(1000)).size() >= 2;
  }
  ASSERT_TRUE(components) << "no Components pop-up";
  const ts::Place sub = open_menus(*main).back();
  screen_.move_to(sub.x + 10, sub.y + 10);
  screen_.click(sub.x + 30, sub.y + 10);
  ASSERT_TRUE(screen_.eventually([&] {
    auto now = screen_.grab(*main);
    return open_menus(*main).empty() && now &&
           ts::share_of_pixels_differing(*now, *text_only, 8) > 0.005;
  })) << "no graph pane";
  screen_.pause(std::chrono::milliseconds(1500));
  keep_picture("5-graph-pane");

  // A click on the graph pane (the right third of the frame), then Alt+G: the Graph View menu
  // opens with its forty-odd commands.
  // The menu drops below its title in the menu bar, as tall as its forty-odd rows.
  auto graph_menu_opens = [&] {
    return screen_.eventually(
        [&] {
          for (const ts::Place& p : open_menus(*main)) {
            if (p.height > 500 && p.y >= main->y + 30 && p.y <= main->y + 60 &&
                p.x >= main->x + 150 && p.x <= main->x + 400)
              return true;
          }
          return false;
        },
        std::chrono::seconds(10));
  };
  auto describe_menus = [&] {
    std::string out;
    for (const ts::Place& p : open_menus(*main)) {
      out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) +
             "x" + std::to_string(p.height);
    }
    return out;
  };
  screen_.click(main->x + main->width * 5 / 6, main->y + 300);
  ASSERT_TRUE(wait_for_keyboard(*main));
  screen_.chord(XK_Alt_L, XK_g);
  const bool by_key = graph_menu_opens();
  screen_.pause(std::chrono::milliseconds(500));
  keep_picture("5-graph-view-menu");
  EXPECT_TRUE(by_key) << "Alt+G did not open the Graph View menu; menus:" << describe_menus();
  ASSERT_TRUE(close_menus(*main));
  // The same by a click on its title in the menu bar (after Window, before Help).
  screen_.click(main->x + main->width * 5 / 6, main->y + 300);
  screen_.click(main->x + 240, main->y + 31);
  const bool by_click = graph_menu_opens();
  keep_picture("5-graph-view-menu-click");
  EXPECT_TRUE(by_click) << "a click on Graph View did not open its menu; menus:"
                        << describe_menus();
  close_menus(*main);
}

}  // namespace
}  // namespace korvath::session::test
