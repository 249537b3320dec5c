// The first minutes of a new user with the authoring program, on a real (virtual) display and only
// through the screen: the program is started on a fresh home, a new report is made through the
// menus and the folder dialog, a C3D trial is imported through Import File while its progress
// shows on the status bar, a marker goes into a new graph pane and a new workspace pane through
// its menu in the data bar, the report plays, pauses and steps a frame by the keys, the trial
// gets an event context that the time bar shows, an event is added there, undone and redone, the
// report is saved and the program quit; the viewer then shows the saved report with the same
// panes, its graph pane with the same curve. Keys and clicks go through the X test extension,
// windows are found by their names and sizes, and what the screen shows is read back; the test
// reaches into no object of the program.
//
// With KORVATH_PICTURES naming a folder, a picture of the screen is kept there for each step.
// Skipped when Xvfb or the X test extension is missing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/SystemColors.h"
#include "platform/present/testsupport/DesktopDriver.h"

// Last: the key symbols are plain macros.
#include <X11/keysym.h>

namespace korvath::session::test {
namespace {

namespace fs = std::filesystem;
namespace ts = plat::present::testsupport;

class FirstSessionTest : public desktop_test::DesktopSession {
 protected:
  FirstSessionTest() : DesktopSession("first-session", "") {}

  // Waits until a pop-up menu shows (an untitled window over the main one) and gives the last
  // one opened.
  std::optional<ts::Place> wait_for_menu(const ts::Place& main, size_t count = 1,
                                         std::chrono::milliseconds patience = ts::kPatience) {
    std::optional<ts::Place> last;
    screen_.eventually(
        [&] {
          std::vector<ts::Place> menus = open_menus(main);
          if (menus.size() < count) return false;
          last = menus.back();
          return true;
        },
        patience);
    return last;
  }
  // Points at a menu item entering from `enter_x` (a pop-up's item is reached from the left, so
  // the pointer does not cross another row), clicks it, and says whether every menu then closed.
  bool choose_menu_item(const ts::Place& main, int enter_x, int x, int y) {
    screen_.move_to(enter_x, y);
    screen_.click(x, y);
    return screen_.eventually([&] { return open_menus(main).empty(); });
  }
  // Waits until a part of the screen differs from what it was by more than the share.
  bool wait_for_change(const plat::gfx::Bitmap& before, int x, int y, double share,
                       std::chrono::milliseconds patience = ts::kPatience) {
    return screen_.eventually(
        [&] {
          auto now = screen_.grab(x, y, before.width(), before.height());
          return now && ts::share_of_pixels_differing(*now, before, 8) > share;
        },
        patience);
  }
  std::shared_ptr<plat::gfx::Bitmap> wait_until_still(
      int x, int y, int width, int height,
      std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    return DesktopSession::wait_until_still(ts::Place{0, x, y, width, height}, quiet);
  }
};

// Files a save or an import may leave behind when it fails half-way.
bool looks_temporary(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string extension = file.extension().string();
  return extension == ".tmp" || extension == ".part" || extension == ".bak" ||
         name.ends_with("~") || name.rfind(".~", 0) == 0;
}

// A graph's trace is drawn dark red (more red than 96, little green and blue); pixels hold
// 0x00BBGGRR.
bool is_trace_pixel(uint32_t p) {
  const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
  return r >= 96 && g < 48 && b < 48;
}

// The shape of the curve in the graph pane (the right third of a main window above the time
// bar): across the box the trace's pixels fill, the mean height of the trace in each of 60
// columns, as a share of the box's height (NaN where a column holds none). None without a curve.
std::optional<std::vector<double>> curve_profile(const plat::gfx::Bitmap& window) {
  constexpr int kColumns = 60;
  const int left = window.width() * 2 / 3, top = 100, bottom = window.height() - 120;
  int box_left = window.width(), box_right = -1, box_top = window.height(), box_bottom = -1;
  int64_t count = 0;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = window.scanline(y);
    for (int x = left; x < window.width(); ++x) {
      if (!is_trace_pixel(row[x])) continue;
      ++count;
      box_left = std::min(box_left, x);
      box_right = std::max(box_right, x);
      box_top = std::min(box_top, y);
      box_bottom = std::max(box_bottom, y);
    }
  }
  if (count < 200 || box_right - box_left < kColumns || box_bottom - box_top < 20)
    return std::nullopt;
  std::vector<double> heights(kColumns, std::nan(""));
  for (int c = 0; c < kColumns; ++c) {
    const int x0 = box_left + (box_right - box_left) * c / kColumns;
    const int x1 = box_left + (box_right - box_left) * (c + 1) / kColumns;
    int64_t sum = 0, n = 0;
    for (int x = x0; x < x1; ++x) {
      for (int y = box_top; y <= box_bottom; ++y) {
        if (!is_trace_pixel(window.scanline(y)[x])) continue;
        sum += y - box_top;
        ++n;
      }
    }
    if (n > 0) heights[c] = static_cast<double>(sum) / n / (box_bottom - box_top);
  }
  return heights;
}

// The mean difference of two curve shapes over the columns both have; 1 when too few agree.
double curve_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double total = 0.0;
  int compared = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (std::isnan(a[i]) || std::isnan(b[i])) continue;
    total += std::abs(a[i] - b[i]);
    ++compared;
  }
  return compared * 4 < static_cast<int>(a.size()) * 3 ? 1.0 : total / compared;
}

TEST_F(FirstSessionTest, ANewUserMakesAReportImportsATrialSavesAndQuits) {
  const char* data = std::getenv("KORVATH_TESTDATA_DIR");
  ASSERT_NE(data, nullptr);
  const fs::path trial = fs::path(data) / "c3d" / "Eb015pi.c3d";

  // 1. The program starts on a fresh user folder. Its data manager asks which database to open;
  //    this user has none and cancels. The main window appears, filling the screen, with the
  //    data manager over it, which F2 puts away.
  start(KORVATH_PROGRAM_PATH);
  std::optional<ts::Place> question_of_database = wait_for_window("Open Database");
  ASSERT_TRUE(question_of_database) << "no database question at the first start";
  ASSERT_TRUE(wait_for_keyboard(*question_of_database));
  keep_picture("1-open-database");
  screen_.press(XK_Escape);
  ASSERT_TRUE(wait_for_window("Tessark Data Manager")) << "no data manager at the start";
  std::optional<ts::Place> main;
  ASSERT_TRUE(screen_.eventually([&] {
    main = main_window("Korvath");
    return main && main->width >= 1600 && main->height >= 900;
  })) << "no main window";
  ASSERT_TRUE(wait_for_keyboard(*main)) << "the main window did not take the keyboard";
  keep_picture("1-main-window");
  screen_.press(XK_F2);
  ASSERT_TRUE(wait_until_gone("Tessark Data Manager")) << "F2 did not put the data manager away";

  // 2. File > New (Alt+F, N) asks for the new report's folder: it opens on the Report Root
  //    Directory (outside the home), a new folder "gait1" is typed in it, and the question
  //    whether to make it answered Yes.
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_n);
  std::optional<ts::Place> dialog = wait_for_window("New Report");
  ASSERT_TRUE(dialog) << "File > New showed no folder dialog";
  ASSERT_TRUE(wait_for_keyboard(*dialog));
  screen_.press(XK_Tab);  // to the new folder's name
  screen_.type("gait1");
  keep_picture("2-new-report-folder");
  screen_.press(XK_Return);
  std::optional<ts::Place> question = wait_for_window("Korvath");
  ASSERT_TRUE(question) << "no question whether to make the folder";
  ASSERT_TRUE(wait_for_keyboard(*question));
  screen_.press(XK_Return);  // Yes
  ASSERT_TRUE(screen_.eventually([&] {
    auto now = main_window("Korvath");
    return now && screen_.title(now->window).ends_with("/Reports/gait1");
  })) << "the new report did not open";
  EXPECT_TRUE(fs::is_directory(reports() / "gait1"));
  ASSERT_TRUE(wait_for_keyboard(*main)) << "the keyboard did not return to the main window";
  keep_picture("2-new-report");

  // 3. Data > Import File (Ctrl+Q) takes the trial's path; while it is read, the progress shows
  //    on the status bar, and then the trial shows in the data bar.
  const int status_top = main->y + main->height - 24;
  auto status_strip = [&] { return screen_.grab(main->x, status_top, 400, 24); };
  auto data_tree = [&] { return screen_.grab(main->x + 12, main->y + 125, 170, 360); };
  std::shared_ptr<plat::gfx::Bitmap> before_import = screen_.grab(*main);
  std::shared_ptr<plat::gfx::Bitmap> idle_status = status_strip();
  std::shared_ptr<plat::gfx::Bitmap> empty_tree = data_tree();
  ASSERT_TRUE(idle_status && empty_tree);
  screen_.chord(XK_Control_L, XK_q);
  dialog = wait_for_window("Import File");
  ASSERT_TRUE(dialog) << "Ctrl+Q showed no Import File dialog";
  ASSERT_TRUE(wait_for_keyboard(*dialog));
  screen_.type(trial.string());
  keep_picture("3-import-file");
  screen_.press(XK_Return);
  std::shared_ptr<plat::gfx::Bitmap> progress;
  bool imported = false;
  int32_t reads_while_importing = 0;
  ts::WorkingPatience reading(std::chrono::duration_cast<std::chrono::milliseconds>(ts::kPatience),
                              ts::programs_cpu_ticks);
  for (bool first = true; !imported && reading.still_waiting(); first = false) {
    // The progress shows only while the trial is read: the status bar is looked at every 20 ms,
    // more often than any other wait looks, and still leaving the program the processor to read.
    if (!first) pause(std::chrono::milliseconds(20));
    std::shared_ptr<plat::gfx::Bitmap> now = status_strip();
    ++reads_while_importing;
    if (!progress && now && ts::share_of_pixels_differing(*now, *idle_status, 8) > 0.02)
      progress = now;
    std::shared_ptr<plat::gfx::Bitmap> tree = data_tree();
    imported = tree && ts::share_of_pixels_differing(*tree, *empty_tree, 8) > 0.001 &&
               !screen_.window_named("Import File");
  }
  ASSERT_TRUE(imported) << "the trial did not show in the data bar";
  // A small trial can be read between two looks at the screen, so a missed progress bar is
  // noted rather than failed; the status bar's own tests check that progress is painted at once.
  if (!progress) {
    RecordProperty("progress_seen", "no");
    std::cout << "note: no progress was caught on the status bar in " << reads_while_importing
              << " looks while the trial was read\n";
  }
  if (progress) keep_picture("3-import-progress", *progress);
  ASSERT_TRUE(screen_.eventually([&] {
    auto now = status_strip();
    return now && ts::share_of_pixels_differing(*now, *idle_status, 8) < 0.02;
  })) << "the progress stayed on the status bar after the import";
  // Where the dialog stood, the report's pane shows again as it did before.
  const ts::Place closed = *dialog;
  const plat::Rect under{closed.x - main->x, closed.y - main->y, closed.x - main->x + closed.width,
                         closed.y - main->y + closed.height};
  EXPECT_TRUE(screen_.eventually([&] {
    auto now = screen_.grab(*main);
    return now && ts::find_area(*before_import, under, *now, 0, 8).differing < 0.01;
  })) << "the place of the closed Import File dialog was not repainted";
  keep_picture("3-imported");

  // 4. In the data bar, the trial opens ("+") and its Trajectories list their markers. The first
  //    marker's menu (a right click on it) has the Components pop-up, which opens where the
  //    pointer rests; its first component goes into a new graph pane. A double click on the
  //    marker then does its menu's default, Show Object: a new workspace pane.
  const int list_left = main->x + 12, list_top = main->y + 520;
  std::shared_ptr<plat::gfx::Bitmap> closed_tree = data_tree();
  screen_.click(main->x + 25, main->y + 132);
  ASSERT_TRUE(wait_for_change(*closed_tree, main->x + 12, main->y + 125, 0.001))
      << "the trial did not open in the data bar";
  std::shared_ptr<plat::gfx::Bitmap> empty_list = screen_.grab(list_left, list_top, 170, 200);
  screen_.click(main->x + 83, main->y + 149);
  ASSERT_TRUE(wait_for_change(*empty_list, list_left, list_top, 0.01))
      << "the trajectories did not show in the data bar's list";
  keep_picture("4-trajectories");
  const int marker_x = main->x + 60, marker_y = main->y + 526;
  std::shared_ptr<plat::gfx::Bitmap> text_only = screen_.grab(*main);
  screen_.click(marker_x, marker_y, 3);
  std::optional<ts::Place> marker_menu = wait_for_menu(*main);
  ASSERT_TRUE(marker_menu) << "the marker has no menu";
  // Components is the first row with a pop-up's arrow at its right end (a separator's line runs
  // the whole width, the arrow stands alone); the pointer rests there and its pop-up opens. No
  // wait here depends on how fast the program answers.
  const plat::Color face = plat::gfx::system_color(plat::gfx::sys_color::Menu);
  std::optional<int> arrow_top;
  ASSERT_TRUE(screen_.eventually([&] {
    std::shared_ptr<plat::gfx::Bitmap> menu_picture = screen_.grab(*marker_menu);
    for (int y = 1; menu_picture && !arrow_top && y + 1 < marker_menu->height; ++y) {
      if (menu_picture->pixel(4, y) != face) continue;  // a separator's line
      for (int x = marker_menu->width - 13; x < marker_menu->width - 4 && !arrow_top; ++x)
        if (menu_picture->pixel(x, y) != face) arrow_top = y;
    }
    return arrow_top.has_value();
  })) << "the marker's menu shows no pop-up";
  std::optional<ts::Place> components;
  screen_.move_to(marker_menu->x + 30, marker_menu->y + *arrow_top + 3);
  components = wait_for_menu(*main, 2);
  ASSERT_TRUE(components) << "no Components pop-up opened in the marker's menu";
  keep_picture("4-components");
  // Across to the pop-up at the height of its first item, and a click there.
  ASSERT_TRUE(choose_menu_item(*main, components->x + 10, components->x + 30, components->y + 10))
      << "the menu stayed open";
  // The graph is drawn on white, as the text pane is: its axes, labels and trace are what shows.
  const bool graphed = wait_for_change(*text_only, main->x, main->y, 0.005);
  keep_picture("4-graph-pane");
  ASSERT_TRUE(graphed) << "no graph pane showed the marker's component";
  std::shared_ptr<plat::gfx::Bitmap> with_graph =
      wait_until_still(main->x, main->y, main->width, main->height);
  ASSERT_TRUE(with_graph);
  screen_.double_click(marker_x, marker_y);
  ASSERT_TRUE(wait_for_change(*with_graph, main->x, main->y, 0.05))
      << "no workspace pane showed the marker";
  ASSERT_TRUE(wait_until_still(main->x, main->y, main->width, main->height));
  keep_picture("4-workspace-pane");

  // 5. Up plays the report: the time display runs and the panes follow; Up again pauses, and
  //    Right steps one frame. The keyboard is on a pane (a click on the workspace's corner).
  const int time_x = main->x + 10, time_y = main->y + 1008;
  auto time_display = [&] { return screen_.grab(time_x, time_y, 96, 22); };
  screen_.click(main->x + main->width - 40, main->y + 140);
  std::shared_ptr<plat::gfx::Bitmap> at_start = time_display();
  std::shared_ptr<plat::gfx::Bitmap> panes_at_start =
      screen_.grab(main->x + 220, main->y + 125, main->width - 240, 820);
  ASSERT_TRUE(at_start && panes_at_start);
  screen_.press(XK_Up);
  ASSERT_TRUE(wait_for_change(*at_start, time_x, time_y, 0.01, std::chrono::seconds(10)))
      << "Up did not play: the time display stayed";
  EXPECT_TRUE(wait_for_change(*panes_at_start, main->x + 220, main->y + 125, 0.0005,
                              std::chrono::seconds(10)))
      << "the panes did not follow the time while playing";
  keep_picture("5-playing");
  // Each key's effect is waited for until the time display has settled for a second: while the
  // panes repaint after the pause, the display can stand still with the pause not yet taken,
  // and a step read then would be the pause's own last move, leaving the real step for later.
  constexpr auto kSettled = std::chrono::seconds(1);
  screen_.press(XK_Up);
  std::shared_ptr<plat::gfx::Bitmap> paused = wait_until_still(time_x, time_y, 96, 22, kSettled);
  ASSERT_TRUE(paused) << "Up again did not pause";
  keep_picture("5-paused");
  screen_.press(XK_Right);
  ASSERT_TRUE(wait_for_change(*paused, time_x, time_y, 0.01, std::chrono::seconds(10)))
      << "Right did not step a frame";
  std::shared_ptr<plat::gfx::Bitmap> stepped = wait_until_still(time_x, time_y, 96, 22, kSettled);
  ASSERT_TRUE(stepped);
  keep_picture("5-stepped");
  screen_.press(XK_Left);
  ASSERT_TRUE(wait_for_change(*stepped, time_x, time_y, 0.01, std::chrono::seconds(10)))
      << "Left did not step back a frame";
  ASSERT_TRUE(wait_until_still(time_x, time_y, 96, 22, kSettled));
  keep_picture("5-stepped-back");

  // 6. The trial gets an event context through its menu in the data bar (Add Context, a name),
  //    which the time bar then shows (Display Contexts). The event bar's menu offers Add Event.
  const int trial_x = main->x + 85, trial_y = main->y + 132;
  // The trial's menu: chosen by a click on it first, then a right click; the row is picked by
  // its place in the menu (rows of 19 pixels, separators of 8).
  auto choose_in_trial_menu = [&](int row_middle) {
    screen_.click(trial_x, trial_y);
    pause(std::chrono::milliseconds(500));
    screen_.click(trial_x, trial_y, 3);
    std::optional<ts::Place> menu = wait_for_menu(*main);
    if (!menu) return false;
    pause(std::chrono::milliseconds(500));
    keep_picture("6-trial-menu");
    return choose_menu_item(*main, menu->x + 40, menu->x + 40, menu->y + row_middle);
  };
  constexpr int kAddContextRow = 232, kDisplayContextsRow = 251;
  const int bars_x = main->x + 200, bars_y = main->y + 995;
  const int bars_width = main->width - 225, bars_height = 50;
  // The upper event bar's label: the first letter of the context it shows.
  const int label_x = main->x + 195, label_y = main->y + 1000;
  std::shared_ptr<plat::gfx::Bitmap> no_context = screen_.grab(label_x, label_y, 30, 30);
  ASSERT_TRUE(no_context);
  ASSERT_TRUE(choose_in_trial_menu(kAddContextRow)) << "the trial's menu";
  dialog = wait_for_window("Enter Context Name");
  ASSERT_TRUE(dialog) << "Add Context asked for no name";
  ASSERT_TRUE(wait_for_keyboard(*dialog));
  screen_.type("Walk");
  keep_picture("6-context-name");
  screen_.press(XK_Return);
  ASSERT_TRUE(wait_until_gone("Enter Context Name"));
  ASSERT_TRUE(choose_in_trial_menu(kDisplayContextsRow));
  const bool context_shown = wait_for_change(*no_context, label_x, label_y, 0.02);
  keep_picture("6-context-shown");
  ASSERT_TRUE(context_shown) << "the time bar did not show the trial's context";
  std::shared_ptr<plat::gfx::Bitmap> no_event =
      wait_until_still(bars_x, bars_y, bars_width, bars_height);
  ASSERT_TRUE(no_event);
  // The upper event bar, right of the time cursor.
  screen_.click(main->x + 1200, main->y + 1013, 3);
  std::optional<ts::Place> bar_menu = wait_for_menu(*main);
  ASSERT_TRUE(bar_menu) << "the event bar has no menu";
  // "Add Event" is its second row, under "Normalization Scheme"; it opens where the pointer rests.
  pause(std::chrono::milliseconds(300));
  screen_.move_to(bar_menu->x + 30, bar_menu->y + 29);
  std::optional<ts::Place> add_event = wait_for_menu(*main, 2, std::chrono::seconds(10));
  ASSERT_TRUE(add_event) << "Add Event did not open in the event bar's menu";
  keep_picture("6-add-event");
  // Foot Contact, the pop-up's first row, asks for the new event's name; once named, its mark
  // shows in the bar.
  ASSERT_TRUE(choose_menu_item(*main, add_event->x + 10, add_event->x + 30, add_event->y + 10))
      << "the event bar's menu stayed open";
  dialog = wait_for_window("Enter Event Name");
  ASSERT_TRUE(dialog) << "Add Event asked for no name";
  ASSERT_TRUE(wait_for_keyboard(*dialog));
  screen_.type("HS1");
  keep_picture("6-event-name");
  screen_.press(XK_Return);
  ASSERT_TRUE(wait_until_gone("Enter Event Name"));
  // A name the context does not have yet is taken at once: no warning follows.
  pause(std::chrono::milliseconds(500));
  EXPECT_FALSE(screen_.window_named("Enter Event Name")) << "the name was asked for again";
  if (auto warned = screen_.window_named("Korvath"); warned && warned->width < 800) {
    keep_picture("6-event-name-refused");
    ADD_FAILURE() << "the new event's name was refused";
    screen_.press(XK_Return);
    wait_until_gone("Korvath");
  }
  auto bars = [&] { return screen_.grab(bars_x, bars_y, bars_width, bars_height); };
  auto bars_match = [&](const plat::gfx::Bitmap& picture) {
    return screen_.eventually([&] {
      auto now = bars();
      return now && ts::share_of_pixels_differing(*now, picture, 8) < 0.0001;
    });
  };
  const bool marked = wait_for_change(*no_event, bars_x, bars_y, 0.0002);
  keep_picture("6-event-added");
  ASSERT_TRUE(marked) << "no mark of the new event showed in the event bar";
  std::shared_ptr<plat::gfx::Bitmap> with_event =
      wait_until_still(bars_x, bars_y, bars_width, bars_height);
  ASSERT_TRUE(with_event);
  // Edit > Undo (Ctrl+Z) takes the mark away again; Edit > Redo (Ctrl+Y) brings it back.
  ASSERT_TRUE(wait_for_keyboard(*main));
  screen_.chord(XK_Control_L, XK_z);
  const bool undone = bars_match(*no_event);
  keep_picture("6-event-undone");
  EXPECT_TRUE(undone) << "Undo left the new event's mark in the bar";
  screen_.chord(XK_Control_L, XK_y);
  const bool redone = bars_match(*with_event);
  keep_picture("6-event-redone");
  EXPECT_TRUE(redone) << "Redo did not bring the event's mark back";

  // 7. (first half) What the report's panes show in the authoring program: the text, graph and
  //    workspace panes, to be compared with the viewer's.
  ASSERT_TRUE(wait_until_still(main->x, main->y, main->width, main->height));
  std::shared_ptr<plat::gfx::Bitmap> authored = screen_.grab(*main);
  ASSERT_TRUE(authored);
  keep_picture("7-authored");

  // 8. File > Exit (Alt+F, X); the report is saved when asked; the program ends with 0 and
  //    leaves no temporary file behind.
  ASSERT_TRUE(wait_for_keyboard(*main));
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_x);
  std::optional<int> status;
  ASSERT_TRUE(screen_.eventually([&] {
    if ((status = program_->wait_exit(std::chrono::milliseconds(0)))) return true;
    // A question about the unsaved report is answered with its default (Yes: save).
    if (auto asked = screen_.window_named("Korvath"); asked && asked->width < 800) {
      keep_picture("8-save-question");
      screen_.press(XK_Return);
      wait_until_gone("Korvath");
    }
    return false;
  })) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(fs::exists(reports() / "gait1" / "gait1.vrf")) << "the report was not saved";
  EXPECT_TRUE(fs::exists(reports() / "gait1" / "gait1.dat"));
  for (const fs::path& folder : {temp(), reports()}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      EXPECT_FALSE(folder == temp() || looks_temporary(entry.path()))
          << "left behind: " << entry.path();
    }
  }
  // 7. The viewer opens the saved report; its panes show what the authoring program's did: the
  //    text pane and the graph and workspace panes of step 4 beside it.
  start(VALDRINVIEWER_PROGRAM_PATH, {(reports() / "gait1").string()});
  std::optional<ts::Place> viewer;
  ASSERT_TRUE(screen_.eventually([&] {
    viewer = main_window("ValdrinViewer");
    return viewer && viewer->width >= 1600 &&
           screen_.title(viewer->window).find("gait1") != std::string::npos;
  })) << "the viewer did not open the saved report";
  ASSERT_TRUE(wait_for_keyboard(*viewer));
  // The panes: the viewer has no data bar, so its panes are wider than the authoring program's
  // and their pictures are compared by what they hold: the workspace's black ground and the
  // graph's trace (dark red) show in both. The viewer may still be painting: the pictures are
  // compared until they agree.
  struct Held {
    int64_t black = 0;
    int64_t trace = 0;
  };
  auto held = [](const plat::gfx::Bitmap& picture) {
    Held out;
    for (int y = 0; y < picture.height(); y += 2) {
      const uint32_t* row = picture.scanline(y);
      for (int x = 0; x < picture.width(); x += 2) {
        const uint32_t p = row[x] & 0xFFFFFF;
        out.black += (p & 0xFFFFFF) == 0;
        out.trace += is_trace_pixel(p);
      }
    }
    return out;
  };
  const Held authored_held = held(*authored);
  ASSERT_GT(authored_held.black, 0) << "the authoring program showed no workspace pane";
  ASSERT_GT(authored_held.trace, 0) << "the authoring program's graph showed no trace";
  std::shared_ptr<plat::gfx::Bitmap> shown;
  Held viewer_held;
  const bool workspace_shown = screen_.eventually([&] {
    shown = screen_.grab(*viewer);
    viewer_held = shown ? held(*shown) : Held{};
    return viewer_held.black * 2 > authored_held.black;
  });
  keep_picture("7-viewer");
  EXPECT_TRUE(workspace_shown) << "the viewer shows no workspace pane of the saved report";
  // The graph pane shows the same curve: the viewer's pane is wider and taller, so the curves are
  // compared by their shape, each across the box its trace pixels fill, column by column.
  std::optional<std::vector<double>> authored_curve = curve_profile(*authored);
  ASSERT_TRUE(authored_curve) << "the authoring program's graph showed no curve";
  std::optional<std::vector<double>> viewer_curve;
  const bool curve_shown = screen_.eventually(
      [&] {
        shown = screen_.grab(*viewer);
        viewer_curve = shown ? curve_profile(*shown) : std::nullopt;
        return viewer_curve && curve_difference(*authored_curve, *viewer_curve) < 0.03;
      },
      std::chrono::seconds(20));
  // The graph panes' parts of both pictures are kept side by side.
  auto graph_part = [](const plat::gfx::Bitmap& window) {
    return window.cropped(
        plat::Rect{window.width() * 3 / 5, 60, window.width(), window.height() - 100});
  };
  keep_picture("7-authored-graph", *graph_part(*authored));
  if (shown) keep_picture("7-viewer-graph", *graph_part(*shown));
  EXPECT_TRUE(curve_shown) << (viewer_curve ? "the viewer's graph pane shows another curve"
                                            : "the viewer's graph pane shows no curve");

  // The viewer offers no way to change the report: no Edit and no Data menu (Alt+E, Alt+D open
  // nothing), while its File menu opens (Alt+F).
  auto a_menu_shows = [&](std::chrono::milliseconds patience) {
    return screen_.eventually(
        [&] {
          for (const ts::Place& p : screen_.shown_windows()) {
            if (p.window != viewer->window && p.width < 600 && p.height < 800) return true;
          }
          return false;
        },
        patience);
  };
  for (unsigned long letter : {XK_e, XK_d}) {
    screen_.chord(XK_Alt_L, letter);
    EXPECT_FALSE(a_menu_shows(std::chrono::milliseconds(1500)))
        << "the viewer has a menu for " << static_cast<char>(letter);
    screen_.press(XK_Escape);
    screen_.press(XK_Escape);
  }

  // 8. The viewer quits with File > Exit and ends with 0.
  screen_.chord(XK_Alt_L, XK_f);
  ASSERT_TRUE(a_menu_shows(std::chrono::milliseconds(10000))) << "the viewer's File menu";
  screen_.press(XK_x);
  ASSERT_TRUE(screen_.eventually([&] {
    return (status = program_->wait_exit(std::chrono::milliseconds(0))).has_value();
  })) << "the viewer did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  for (const auto& entry : fs::recursive_directory_iterator(temp()))
    ADD_FAILURE() << "left behind by the viewer: " << entry.path();
}

}  // namespace
}  // namespace korvath::session::test
