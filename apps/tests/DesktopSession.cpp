/*
 * Drives a real program on a private virtual X display the way a person does, with keys and
 * clicks, and judges the result from window titles, keyboard focus and pixels. SetUp brings up the
 * display and an empty folder tree, and start then runs a program inside both. The other steps
 * send input through screen_ and poll with screen_.eventually until the effect shows, so each
 * leaves the program ready for the next. Steps that return bool or an optional report a timeout
 * through that value, while the start steps raise fatal test failures.
 */
#include "DesktopSession.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/ImageFile.h"

// Last: the key symbols are plain macros.
#include <X11/keysym.h>

namespace korvath::desktop_test {

void DesktopSession::SetUp() {
  if (!ts::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  std::string why;
  ASSERT_TRUE(display_.start(&why, screen_size())) << why;
  // The keys and clicks of every later step need this extension, so a server without it skips the
  // test instead of failing it.
  if (!display_.has_test_input()) GTEST_SKIP() << "the X server has no test extension (XTEST)";
  screen_ = ts::Screen(display_.x());
  // The process id keeps test processes running side by side out of each other's folders; whatever
  // an earlier process with the same id left is removed first.
  root_ = fs::temp_directory_path() / (name_ + "-" + std::to_string(::getpid()));
  fs::remove_all(root_);
  // The home stays empty and the reports go to the Report Root Directory, which lies beside it:
  // the folder dialog's tree is known.
  fs::create_directories(home());
  fs::create_directories(temp());
  if (const char* folder = std::getenv("KORVATH_PICTURES"); folder && *folder) {
    pictures_ = folder;
    fs::create_directories(pictures_);
  }
}

// Also runs after a skipped SetUp, when root_ may still be empty. The program is let go before the
// folders it was given are deleted.
void DesktopSession::TearDown() {
  program_.reset();
  if (!root_.empty()) fs::remove_all(root_);
}

// An empty path when KORVATH_TESTDATA_DIR is not set; the file's existence is not checked.
fs::path DesktopSession::test_trial() {
  const char* data = std::getenv("KORVATH_TESTDATA_DIR");
  return data ? fs::path(data) / "c3d" / "Eb015pi.c3d" : fs::path();
}

// Home, settings, data and temporary files all lie under root_, so a run neither reads nor changes
// the person's own. If program_ already holds a program, the new one is constructed before the old
// one is destroyed.
void DesktopSession::start(const std::string& path, std::vector<std::string> args) {
  ts::ProgramSetup setup;
  setup.home = home();
  setup.config = root_ / "config";
  setup.data = root_ / "data";
  setup.temp = temp();
  setup.args = std::move(args);
  program_ = std::make_unique<ts::Program>(path, display_.name(), setup);
}

void DesktopSession::start_korvath(std::vector<std::string> args, const std::string& ending) {
  start(KORVATH_PROGRAM_PATH, std::move(args));
  ASSERT_TRUE(wait_for_window("Open Database")) << "no database question at the start";
  screen_.press(XK_Escape);
  std::optional<ts::Place> main;
  ASSERT_TRUE(screen_.eventually([&] {
    main = main_window("Korvath");
    return main && screen_.title(main->window).ends_with(ending) &&
           screen_.window_named("Tessark Data Manager").has_value();
  })) << "no main window with the data manager over it";
  // A fatal assertion returns only from the function it stands in, so the failure has to be passed
  // on here to stop this one too.
  ASSERT_NO_FATAL_FAILURE(put_the_data_manager_away());
}

void DesktopSession::put_the_data_manager_away() {
  screen_.press(XK_F2);
  ASSERT_TRUE(wait_until_gone("Tessark Data Manager")) << "F2 did not put the data manager away";
  std::optional<ts::Place> main = main_window("Korvath");
  ASSERT_TRUE(main) << "no main window";
  // If the focus has not come to the frame within five seconds, a click near its bottom edge asks
  // for it: for a 1000 by 700 frame at (0, 0) that is (500, 692).
  if (!screen_.eventually([&] { return screen_.focus() == main->window; }, std::chrono::seconds(5)))
    screen_.click(main->x + main->width / 2, main->y + main->height - 8);
  ASSERT_TRUE(wait_for_keyboard(*main)) << "the frame did not take the keyboard";
}

void DesktopSession::keep_picture(const std::string& step) {
  if (pictures_.empty()) return;
  if (auto picture = screen_.grab(0, 0, screen_size().cx, screen_size().cy))
    keep_picture(step, *picture);
}

void DesktopSession::keep_picture(const std::string& step, const plat::gfx::Bitmap& picture) {
  if (!pictures_.empty())
    plat::gfx::write_png(picture, (pictures_ / (picture_prefix_ + step + ".png")).string());
}

std::optional<ts::Place> DesktopSession::wait_for_window(const std::string& title) {
  std::optional<ts::Place> found;
  screen_.eventually([&] { return (found = screen_.window_named(title)).has_value(); });
  return found;
}

std::optional<ts::Place> DesktopSession::wait_for_window_with_keyboard(const std::string& title) {
  std::optional<ts::Place> found = wait_for_window(title);
  if (found && !wait_for_keyboard(*found)) return std::nullopt;
  return found;
}

bool DesktopSession::wait_until_gone(const std::string& title) {
  return screen_.eventually([&] { return !screen_.window_named(title).has_value(); });
}

bool DesktopSession::wait_for_keyboard(const ts::Place& window) {
  return screen_.eventually([&] { return screen_.focus() == window.window; });
}

// Message boxes can carry the program's name as well, so the largest window by area wins; on a tie
// the first one listed stays.
std::optional<ts::Place> DesktopSession::main_window(const std::string& prefix) {
  std::optional<ts::Place> best;
  for (const ts::Place& p : screen_.shown_windows()) {
    if (screen_.title(p.window).rfind(prefix, 0) != 0) continue;
    if (!best || p.width * p.height > best->width * best->height) best = p;
  }
  return best;
}

bool DesktopSession::make_report(const std::string& name, std::optional<ts::Place>* dialog) {
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_n);
  std::optional<ts::Place> chooser = wait_for_window_with_keyboard("New Report");
  // Handed out before the check, so the caller's value is overwritten even when no dialog came.
  if (dialog) *dialog = chooser;
  if (!chooser) return false;
  // The dialog opens on the Report Root Directory; the new folder's name is typed beside it.
  screen_.press(XK_Tab);
  screen_.type(name);
  screen_.press(XK_Return);
  // This window is the question whether to make the folder, not the main frame.
  if (!wait_for_window_with_keyboard("Korvath")) return false;
  screen_.press(XK_Return);  // Yes, make the folder
  std::optional<ts::Place> main;
  return screen_.eventually([&] {
    main = main_window("Korvath");
    return main && screen_.title(main->window).ends_with("/Reports/" + name);
  }) && wait_for_keyboard(*main);
}

// Success is read from the pixels of the data tree, so its picture is taken before the chooser can
// cover it. The area holds 170 x 360 = 61,200 pixels, of which more than 0.001, at least 62, must
// differ. The chooser must be gone too, or its own pixels over the tree could pass for the
// imported trial.
bool DesktopSession::import_trial(const ts::Place& main, const fs::path& trial) {
  auto data_tree = [&] { return screen_.grab(main.x + 12, main.y + 125, 170, 360); };
  std::shared_ptr<plat::gfx::Bitmap> empty_tree = data_tree();
  if (!empty_tree) return false;
  screen_.chord(XK_Control_L, XK_q);
  if (!wait_for_window_with_keyboard("Import File")) {
    ADD_FAILURE() << "Ctrl+Q showed no file chooser";
    return false;
  }
  screen_.type(trial.string());
  screen_.press(XK_Return);
  return screen_.eventually([&] {
    auto tree = data_tree();
    return tree && ts::share_of_pixels_differing(*tree, *empty_tree, 8) > 0.001 &&
           !screen_.window_named("Import File");
  });
}

// The offsets are fixed distances from the frame's corner, so they hold only for the layout the
// frame starts with. The first click opens a tree row, and its effect must show before the second
// click, 17 pixels lower, can hit a row that appeared with it.
bool DesktopSession::show_trajectories(const ts::Place& main) {
  auto data_tree = [&] { return screen_.grab(main.x + 12, main.y + 125, 170, 360); };
  std::shared_ptr<plat::gfx::Bitmap> closed_tree = data_tree();
  screen_.click(main.x + 25, main.y + 132);
  if (!screen_.eventually([&] {
        auto now = data_tree();
        return now && closed_tree && ts::share_of_pixels_differing(*now, *closed_tree, 8) > 0.001;
      }))
    return false;
  const int list_left = main.x + 12, list_top = main.y + 520;
  // Taken after the tree has opened and before the second click, so that only that click's effect
  // counts: over 1% of 34,000 pixels, more than 340.
  std::shared_ptr<plat::gfx::Bitmap> empty_list = screen_.grab(list_left, list_top, 170, 200);
  screen_.click(main.x + 83, main.y + 149);
  return screen_.eventually([&] {
    auto now = screen_.grab(list_left, list_top, 170, 200);
    return now && empty_list && ts::share_of_pixels_differing(*now, *empty_list, 8) > 0.01;
  });
}

// Menus are recognised as untitled windows smaller than the given size in both directions, and
// come back ordered from left to right.
std::vector<ts::Place> DesktopSession::open_menus(const ts::Place& main, plat::Size largest) {
  std::vector<ts::Place> menus;
  for (const ts::Place& p : screen_.shown_windows()) {
    if (p.window != main.window && p.width < largest.cx && p.height < largest.cy &&
        screen_.title(p.window).empty())
      menus.push_back(p);
  }
  std::sort(menus.begin(), menus.end(),
            [](const ts::Place& a, const ts::Place& b) { return a.x < b.x; });
  return menus;
}

// Null when the part never settles before the polling gives up.
std::shared_ptr<plat::gfx::Bitmap> DesktopSession::wait_until_still(
    const ts::Place& part, std::chrono::milliseconds quiet) {
  // A program that the machine's load keeps from the processor can leave the screen unchanged
  // for longer than the quiet time halfway through its work (a report's panes placed, its
  // graph not yet laid out for them): the picture counts as settled only once the programs
  // have also been idle through the quiet time, using at most a twentieth of a processor.
  const long idle_ticks = std::max<long>(1, static_cast<long>(quiet.count()) / 200);
  std::shared_ptr<plat::gfx::Bitmap> last = screen_.grab(part);
  auto since = ts::Clock::now();
  long ticks_since = ts::programs_cpu_ticks();
  std::shared_ptr<plat::gfx::Bitmap> out;
  screen_.eventually([&] {
    auto now = screen_.grab(part);
    const bool same = now && last && now->same_pixels(*last);
    const long ticks = ts::programs_cpu_ticks();
    // A failed grab counts as a change. The time and the tick count restart together, so both
    // measure the same stretch.
    if (!same) {
      since = ts::Clock::now();
      ticks_since = ticks;
    }
    last = now;
    if (same && ts::Clock::now() - since >= quiet) {
      if (ticks - ticks_since <= idle_ticks) {
        out = now;
      } else {
        // Still working: the quiet time starts again from here.
        since = ts::Clock::now();
        ticks_since = ticks;
      }
    }
    return out != nullptr;
  });
  return out;
}

}  // namespace korvath::desktop_test
