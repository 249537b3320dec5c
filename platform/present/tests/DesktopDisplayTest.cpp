// Both programs on a real X display: a virtual X server (Xvfb) is started for the test, the
// program is started on it, and the test works it through the X test extension as a person
// would, comparing what the screen shows with the pictures the program composed in memory.
// Skipped when Xvfb is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/present/DesktopClipboard.h"
#include "platform/present/testsupport/DesktopDriver.h"
#include "platform/present/testsupport/DragSource.h"
#include "platform/ui/Clipboard.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace plat::present::test {
namespace {

namespace fs = std::filesystem;
using testsupport::Clock;
using testsupport::DragSource;
using testsupport::kPatience;
using testsupport::on_path;
using testsupport::OtherProgramCopies;
using testsupport::Place;
using testsupport::Program;
using testsupport::stop;
using testsupport::VirtualDisplay;
using testsupport::wait_for_exit;

std::optional<std::string> output_of(const std::string& display, std::vector<std::string> args) {
  return testsupport::output_of(display, std::move(args));
}

class DesktopDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    ASSERT_TRUE(display_.start(&why)) << why;
    home_ = fs::temp_directory_path() /
            ("desktop-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
  }
  void TearDown() override {
    program_.reset();
    if (!home_.empty()) fs::remove_all(home_);
  }

  Display* x() { return display_.x(); }

  void start(const std::string& path, std::vector<std::string> args = {}) {
    testsupport::ProgramSetup setup;
    setup.home = home_;
    setup.program_pictures = pictures();
    setup.args = std::move(args);
    program_ = std::make_unique<Program>(path, display_.name(), setup);
  }
  fs::path pictures() const { return home_ / "pictures"; }

  bool eventually(const std::function<bool()>& condition) { return screen().eventually(condition); }
  std::vector<Place> shown_windows() { return screen().shown_windows(); }
  std::string title(Window w) { return screen().title(w); }
  std::optional<Place> window_titled(const std::string& prefix) {
    return screen().window_titled(prefix);
  }
  std::optional<Place> window_named(const std::string& title) {
    return screen().window_named(title);
  }
  testsupport::Screen screen() { return testsupport::Screen(x()); }

  // The size of the icon the window gives the desktop (_NET_WM_ICON: width, height, pixels);
  // nothing without one.
  std::optional<std::pair<long, long>> desktop_icon(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(x(), "_NET_WM_ICON", False);
    if (XGetWindowProperty(x(), w, icon, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
      return std::nullopt;
    }
    std::optional<std::pair<long, long>> size;
    const auto* values = reinterpret_cast<const long*>(data);
    if (format == 32 && count >= 2 &&
        count >= 2 + static_cast<unsigned long>(values[0] * values[1]))
      size = std::make_pair(values[0], values[1]);
    XFree(data);
    return size;
  }

  // A first start of the authoring program asks which database its data manager opens: the
  // question is cancelled, and the data manager, which stands over the frame, is put away with F2
  // so that the frame's picture shows whole.
  void put_the_data_manager_away() {
    ASSERT_TRUE(eventually([&] { return window_named("Open Database").has_value(); }))
        << "no database question at the first start";
    press(XK_Escape);
    ASSERT_TRUE(eventually([&] { return window_named("Tessark Data Manager").has_value(); }))
        << "no data manager at the start";
    ASSERT_TRUE(eventually([&] {
      auto main = window_titled("Korvath");
      return main && screen().focus() == main->window;
    })) << "the frame did not take the keyboard";
    press(XK_F2);
    ASSERT_TRUE(eventually([&] { return !window_named("Tessark Data Manager").has_value(); }))
        << "F2 did not put the data manager away";
  }

  // The authoring program started, its database question answered and its data manager put
  // away: its main window, once the screen shows the frame's picture there.
  void start_authoring(Place& main) {
    start(KORVATH_PROGRAM_PATH);
    ASSERT_NO_FATAL_FAILURE(put_the_data_manager_away());
    ASSERT_TRUE(eventually([&] {
      auto found = window_titled("Korvath");
      if (found) main = *found;
      return found && screen_matches_a_picture(main);
    })) << "no main window showing the frame's picture";
  }

  // The window's pixels as the screen shows them equal a picture the program composed.
  bool screen_matches_a_picture(const Place& place, const std::vector<Place>& covered = {}) {
    XImage* image =
        XGetImage(x(), DefaultRootWindow(x()), place.x, place.y, static_cast<unsigned>(place.width),
                  static_cast<unsigned>(place.height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(pictures())) {
      if (entry.path().extension() != ".png") continue;
      auto picture = gfx::load_png(entry.path().string());
      if (!picture || picture->size().cx != place.width || picture->size().cy != place.height)
        continue;
      bool same = true;
      for (int y = 0; y < place.height && same; ++y) {
        for (int px = 0; px < place.width; ++px) {
          const int sx = place.x + px, sy = place.y + y;
          if (std::any_of(covered.begin(), covered.end(), [&](const Place& over) {
                return sx >= over.x && sx < over.x + over.width && sy >= over.y &&
                       sy < over.y + over.height;
              }))
            continue;
          unsigned long screen = XGetPixel(image, px, y) & 0xFFFFFF;
          Color c = picture->pixel(px, y);
          unsigned long wanted = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
          if (screen != wanted) {
            same = false;
            break;
          }
        }
      }
      if (same) {
        found = true;
        break;
      }
    }
    XDestroyImage(image);
    return found;
  }

  std::string texts() {
    std::string all;
    for (const auto& entry : fs::directory_iterator(pictures())) {
      if (entry.path().extension() != ".txt") continue;
      std::ifstream in(entry.path());
      all += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
    }
    return all;
  }

  // A control of some window shows this text ("<id>\t<class>\t<text>" lines).
  bool a_control_reads(int id, const std::string& text) {
    for (const auto& entry : fs::directory_iterator(pictures())) {
      if (entry.path().extension() != ".txt") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind(std::to_string(id) + "\t", 0) == 0 && line.size() >= text.size() &&
            line.compare(line.size() - text.size(), text.size(), text) == 0)
          return true;
      }
    }
    return false;
  }

  // The menus open over the frame, each a window of its own without a title, from left to right
  // (a sub-menu opens to the right of its menu).
  std::vector<Place> menu_windows(const Place& main) {
    std::vector<Place> menus;
    for (const Place& p : shown_windows()) {
      if (p.window != main.window && p.width < 600 && p.height < 600 && title(p.window).empty())
        menus.push_back(p);
    }
    std::sort(menus.begin(), menus.end(), [](const Place& a, const Place& b) { return a.x < b.x; });
    return menus;
  }
  // The windows the screen shows, for a message: each one's title (the frame's as "frame", a menu
  // as "untitled"), place and size, and whether the screen shows it as the program composed it.
  std::string windows_shown(const Place& main) {
    std::string all = "shown:";
    for (const Place& p : shown_windows()) {
      const std::string name = title(p.window);
      all += " [" +
             (p.window == main.window ? "frame"
              : name.empty()          ? "untitled"
                                      : name) +
             " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) +
             "x" + std::to_string(p.height) +
             (screen_matches_a_picture(p) ? "" : ", not as composed") + "]";
    }
    return all;
  }
  // Clicks File, the first item of the menu bar under the caption (sizing frame 4, caption 19):
  // its menu opens and shows its picture.
  bool open_file_menu(const Place& main, Place* menu) {
    click(main.x + 14, main.y + 4 + 19 + 9);
    return eventually([&] {
      std::vector<Place> menus = menu_windows(main);
      if (menus.size() == 1) *menu = menus.front();
      return menus.size() == 1 && screen_matches_a_picture(*menu);
    });
  }

  void click(int screen_x, int screen_y) { screen().click(screen_x, screen_y); }
  void press(KeySym key) { screen().press(key); }
  void type(const std::string& text) { screen().type(text); }
  // A key pressed while a modifier (shift, control) is held.
  void chord(KeySym modifier, KeySym key) { screen().chord(modifier, key); }

  // Another program (a file manager) drags files to the screen point and drops them there, with
  // the desktop's drag-and-drop messages; true when the window there took them.
  bool drop_files_at(int screen_x, int screen_y, const std::vector<std::string>& paths) {
    std::optional<unsigned long> target = DragSource::drop_target_at(x(), screen_x, screen_y);
    if (!target) return false;
    DragSource source(x(), *target);
    source.enter_and_move(screen_x, screen_y);
    return source.drop(paths);
  }

  // What the desktop's clipboard holds as the target, as another program pastes it.
  std::optional<std::string> pasted_elsewhere(const std::string& target) {
    return output_of(display_.name(), {"xclip", "-selection", "clipboard", "-t", target, "-o"});
  }

  // Shows the main window, its pictures equal on the screen; then sizes it from the desktop,
  // sees it painted at the new size, and closes it with its close box: the program exits 0.
  void resize_and_close(const Place& main) {
    XResizeWindow(x(), main.window, 1200, 800);
    XFlush(x());
    Place sized = main;
    ASSERT_TRUE(eventually([&] {
      auto now = window_titled(title(main.window));
      if (!now || now->width != 1200 || now->height != 800) return false;
      sized = *now;
      return screen_matches_a_picture(sized);
    })) << "the frame was not repainted at its new size";

    // The close box sits at the right end of the caption, inside the sizing frame.
    click(sized.x + sized.width - 4 - 2 - 8, sized.y + 4 + 2 + 7);
    std::optional<int> status = program_->wait_exit();
    ASSERT_TRUE(status.has_value()) << "the program did not end after its close box was clicked";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }

  VirtualDisplay display_;
  fs::path home_;
  std::unique_ptr<Program> program_;
};

TEST_F(DesktopDisplayTest, AuthoringProgramShowsItsFrameRepaintsWhenSizedAndEndsByTheCloseBox) {
  Place main;
  ASSERT_NO_FATAL_FAILURE(start_authoring(main));
  // The frame carries the program's icon to the desktop.
  std::optional<std::pair<long, long>> icon;
  EXPECT_TRUE(eventually([&] { return (icon = desktop_icon(main.window)).has_value(); }))
      << "the main window has no icon on the desktop";
  if (icon) {
    EXPECT_EQ(*icon, std::make_pair(32L, 32L));
  }
  resize_and_close(main);
}

// Another program takes the keyboard and goes away, so that no window has it (there is no window
// manager to hand it back): a click into the frame gives the frame the keyboard again, and keys
// typed then reach it.
TEST_F(DesktopDisplayTest, AClickTakesBackTheKeyboardAProgramThatWentAwayHad) {
  Place main;
  ASSERT_NO_FATAL_FAILURE(start_authoring(main));
  ASSERT_TRUE(eventually([&] { return screen().focus() == main.window; }));
  // The other program: a window of the test's own, given the keyboard, then destroyed.
  const Window other = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 50, 50, 0, 0, 0);
  XMapRaised(x(), other);
  XSync(x(), False);
  XSetInputFocus(x(), other, RevertToNone, CurrentTime);
  XSync(x(), False);
  ASSERT_TRUE(eventually([&] { return screen().focus() == other; }));
  XDestroyWindow(x(), other);
  XSync(x(), False);
  ASSERT_TRUE(eventually([&] { return screen().focus() != other; }));
  EXPECT_NE(screen().focus(), main.window) << "nobody hands the keyboard back by itself";

  // A click on the frame's empty client area, below its tool bars.
  screen().click(main.x + main.width / 2, main.y + main.height / 2);
  EXPECT_TRUE(eventually([&] { return screen().focus() == main.window; }))
      << "the click left the keyboard with no window";
  resize_and_close(main);
}

// The authoring program's menu bar: File opens by a click as a window of its own, Escape closes
// it, and File > Open asks for a report's folder in the program's folder dialog.
TEST_F(DesktopDisplayTest, AuthoringMenusAndDialogsAreWindowsAPersonWorks) {
  Place main;
  ASSERT_NO_FATAL_FAILURE(start_authoring(main));

  auto no_menu = [&] { return menu_windows(main).empty(); };
  Place menu;
  ASSERT_TRUE(open_file_menu(main, &menu)) << "the File menu did not open as a window of its own";
  press(XK_Escape);
  ASSERT_TRUE(eventually(no_menu)) << "Escape left the menu open";
  // Alt with the letter marked in "&File" drops the same menu.
  // The frame has the keyboard back once the menu is gone.
  ASSERT_TRUE(eventually([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x(), &focus, &revert);
    return focus == main.window;
  })) << "the keyboard did not return to the frame";
  chord(XK_Alt_L, XK_f);
  ASSERT_TRUE(eventually([&] {
    std::vector<Place> menus = menu_windows(main);
    if (!menus.empty()) menu = menus.front();
    return !menus.empty() && screen_matches_a_picture(menu);
  })) << "Alt+F did not drop the File menu";
  press(XK_Escape);
  ASSERT_TRUE(eventually(no_menu));

  // Open is the third item (each 19 high, inside a one-pixel border).
  ASSERT_TRUE(open_file_menu(main, &menu));
  click(menu.x + 30, menu.y + 1 + 2 * 19 + 9);
  Place dialog;
  ASSERT_TRUE(eventually([&] {
    auto found = window_titled("Open Report");
    if (found) dialog = *found;
    return found && screen_matches_a_picture(dialog);
  })) << "File > Open showed no dialog";
  // The dialog carries the program's icon, as its owner does.
  std::optional<std::pair<long, long>> icon;
  EXPECT_TRUE(eventually([&] { return (icon = desktop_icon(dialog.window)).has_value(); }))
      << "the dialog has no icon on the desktop";
  // The dialog stands centred over its owner.
  EXPECT_NEAR(dialog.x + dialog.width / 2, main.x + main.width / 2, 2);
  EXPECT_NEAR(dialog.y + dialog.height / 2, main.y + main.height / 2, 2);
  // The program's own folder dialog: a tree of folders under a line with the chosen path.
  EXPECT_TRUE(eventually([&] { return screen_matches_a_picture(dialog); }));
  press(XK_Escape);
  ASSERT_TRUE(eventually([&] { return !window_titled("Open Report"); }))
      << "Escape left the dialog open";

  resize_and_close(main);
}

// A mouse reaches every item of the menus, as on a desktop: the pointer resting on File > Real
// Time opens its sub-menu, IP Address there is clicked, and the dialog it opens takes a click in
// its edit and one on OK, which keeps the address. While menus are open the frame keeps the
// keyboard (a pop-up never holds it, with or without a window manager), so two Escapes typed at
// once close the sub-menu and then its menu.
TEST_F(DesktopDisplayTest, ThePointerRestingOnAnItemOpensItsSubMenuAndDialogsTakeClicks) {
  Place main;
  ASSERT_NO_FATAL_FAILURE(start_authoring(main));

  // File's items are 19 high and its separators 8, inside a one-pixel border: Real Time follows
  // eleven items and three separators.
  const int real_time = 1 + 11 * 19 + 3 * 8 + 9;
  // What the screen showed when a step did not come about.
  std::string seen;
  auto rest_on_real_time = [&](Place* sub_menu) {
    Place file;
    if (!open_file_menu(main, &file)) {
      seen = "the File menu did not open; " + windows_shown(main);
      return false;
    }
    screen().move_to(file.x + 30, file.y + real_time);
    if (eventually([&] {
          std::vector<Place> menus = menu_windows(main);
          if (menus.size() == 2) *sub_menu = menus[1];
          return menus.size() == 2 && screen_matches_a_picture(*sub_menu);
        }))
      return true;
    seen = "resting on Real Time did not open its sub-menu; " + windows_shown(main);
    return false;
  };
  Place sub_menu;
  ASSERT_TRUE(rest_on_real_time(&sub_menu)) << seen;
  EXPECT_TRUE(eventually([&] { return screen().focus() == main.window; }))
      << "a menu kept the keyboard from the frame";
  press(XK_Escape);
  press(XK_Escape);
  EXPECT_TRUE(eventually([&] { return menu_windows(main).empty(); }))
      << "two Escapes typed at once left a menu open";

  const std::string caption = "Set Real Time Engine IP Address";
  // Across to the sub-menu's first item, down to IP Address, the second, and a click there.
  auto open_the_address = [&](Place* dialog) {
    Place sub;
    if (!rest_on_real_time(&sub)) return false;
    screen().move_to(sub.x + 30, sub.y + 1 + 9);
    screen().move_to(sub.x + 30, sub.y + 1 + 19 + 9);
    click(sub.x + 30, sub.y + 1 + 19 + 9);
    if (eventually([&] {
          auto found = window_named(caption);
          if (found) *dialog = *found;
          return found && menu_windows(main).empty() && screen_matches_a_picture(*dialog);
        }))
      return true;
    auto found = window_named(caption);
    seen = std::string(found ? screen_matches_a_picture(*found) ? "a menu stayed over the dialog"
                                                                : "the dialog did not show whole"
                             : "clicking IP Address in the sub-menu showed no dialog") +
           "; " + windows_shown(main);
    return false;
  };
  Place dialog;
  ASSERT_TRUE(open_the_address(&dialog)) << seen;
  // Tab takes the keyboard from the edit to OK; a click in the edit (right of its label) gives it
  // back, and what is typed goes there.
  press(XK_Tab);
  click(dialog.x + 166, dialog.y + 43);
  type("127.0.0.1");
  EXPECT_TRUE(eventually([&] { return a_control_reads(1026, "127.0.0.1"); }))
      << "a click in the edit did not give it the typing";
  // OK, the left of the two buttons at the bottom.
  click(dialog.x + 132, dialog.y + 77);
  ASSERT_TRUE(eventually([&] { return !window_named(caption); }))
      << "a click on OK left the dialog";

  // Opened again, the dialog shows the address OK kept.
  for (const auto& entry : fs::directory_iterator(pictures())) {
    if (entry.path().extension() == ".txt") fs::remove(entry.path());
  }
  // On a machine loaded by other tests this second way through the menus has, rarely, come to a
  // stop with the program idle; it is taken once more from a screen without menus or dialogs,
  // and where it stopped is written to the output.
  if (!open_the_address(&dialog)) {
    std::printf("the address dialog did not open the first time: %s\n", seen.c_str());
    for (int i = 0; i < 3 && (window_named(caption) || !menu_windows(main).empty()); ++i) {
      press(XK_Escape);
      screen().pause(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(eventually([&] { return !window_named(caption) && menu_windows(main).empty(); }))
        << windows_shown(main);
    ASSERT_TRUE(open_the_address(&dialog)) << seen;
  }
  EXPECT_TRUE(eventually([&] { return a_control_reads(1026, "127.0.0.1"); }))
      << "the address was not kept: the click did not reach OK";
  press(XK_Escape);
  ASSERT_TRUE(eventually([&] { return !window_named(caption); }));

  resize_and_close(main);
}

// What the program copies pastes in other programs, and what they copy pastes here: text, rich
// text and pictures, each as the desktop names it.
TEST_F(DesktopDisplayTest, ClipboardTextRichTextAndPicturesGoBothWays) {
  if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string why;
  std::unique_ptr<DesktopClipboard> link = DesktopClipboard::open(display_.name().c_str(), &why);
  ASSERT_TRUE(link) << why;
  ui::set_desktop_clipboard(link.get());
  struct Unlink {
    ~Unlink() { ui::set_desktop_clipboard(nullptr); }
  } unlink;

  auto picture = gfx::Bitmap::create_filled({3, 2}, 0x000000FF);
  picture->set_pixel(1, 1, 0x00FF8000);
  const std::string rtf = "{\\rtf1\\ansi caf\\'e9}";
  ASSERT_TRUE(ui::open_clipboard(kNullHandle));
  ASSERT_TRUE(ui::empty_clipboard());
  ASSERT_TRUE(ui::set_clipboard_text("Gait cycle \xC3\xA9 1"));
  ASSERT_TRUE(
      ui::set_clipboard_data(rich_text_format(), std::vector<uint8_t>(rtf.begin(), rtf.end())));
  ASSERT_TRUE(ui::set_clipboard_data(ui::cf::kBitmap, picture));
  ASSERT_TRUE(ui::close_clipboard());

  std::optional<std::string> text;
  ASSERT_TRUE(eventually([&] {
    text = pasted_elsewhere("UTF8_STRING");
    return text.has_value();
  })) << "no other program could paste the program's text";
  EXPECT_EQ(*text, "Gait cycle \xC3\xA9 1");
  EXPECT_EQ(pasted_elsewhere("STRING"), "Gait cycle \xE9 1");
  EXPECT_EQ(pasted_elsewhere("text/rtf"), rtf);
  std::optional<std::string> png = pasted_elsewhere("image/png");
  ASSERT_TRUE(png.has_value());
  auto pasted =
      gfx::decode_png(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->size(), (Size{3, 2}));
  EXPECT_EQ(pasted->pixel(0, 0) & 0xFFFFFF, 0x000000FFu);
  EXPECT_EQ(pasted->pixel(1, 1) & 0xFFFFFF, 0x00FF8000u);

  // Another program's copies, one kind at a time, replace what the program had.
  uint64_t seen = 0;
  auto another_copy = [&] {
    return eventually([&] {
      uint64_t now = link->foreign_serial();
      if (now == 0 || now == seen) return false;
      seen = now;
      return true;
    });
  };
  {
    OtherProgramCopies other(display_.name(), "UTF8_STRING", "from elsewhere \xE2\x82\xAC");
    ASSERT_TRUE(another_copy());
    EXPECT_TRUE(ui::is_clipboard_format_available(ui::cf::kUnicodeText));
    EXPECT_FALSE(ui::is_clipboard_format_available(rich_text_format()));
    EXPECT_FALSE(ui::is_clipboard_format_available(ui::cf::kBitmap));
    ASSERT_TRUE(ui::open_clipboard(kNullHandle));
    EXPECT_EQ(ui::clipboard_text(), "from elsewhere \xE2\x82\xAC");
    ASSERT_TRUE(ui::close_clipboard());
  }
  {
    const std::string theirs = "{\\rtf1 theirs}";
    OtherProgramCopies other(display_.name(), "text/rtf", theirs);
    ASSERT_TRUE(another_copy());
    ASSERT_TRUE(ui::open_clipboard(kNullHandle));
    ui::ClipboardData data = ui::get_clipboard_data(rich_text_format());
    auto* bytes = std::get_if<std::vector<uint8_t>>(&data);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), theirs);
    EXPECT_FALSE(ui::clipboard_text().has_value());
    ASSERT_TRUE(ui::close_clipboard());
  }
  {
    std::vector<uint8_t> encoded = gfx::encode_png(*picture);
    OtherProgramCopies other(display_.name(), "image/png",
                             std::string(encoded.begin(), encoded.end()));
    ASSERT_TRUE(another_copy());
    ASSERT_TRUE(ui::open_clipboard(kNullHandle));
    ui::ClipboardData data = ui::get_clipboard_data(ui::cf::kBitmap);
    auto* bitmap = std::get_if<std::shared_ptr<gfx::Bitmap>>(&data);
    ASSERT_TRUE(bitmap && *bitmap);
    EXPECT_EQ((*bitmap)->size(), (Size{3, 2}));
    EXPECT_EQ((*bitmap)->pixel(1, 1) & 0xFFFFFF, 0x00FF8000u);
    ASSERT_TRUE(ui::close_clipboard());
  }
}

// Data larger than one request of the X server goes to other programs in pieces (INCR).
TEST_F(DesktopDisplayTest, ClipboardDataLargerThanOneRequestGoesToOtherProgramsInPieces) {
  if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string why;
  std::unique_ptr<DesktopClipboard> link = DesktopClipboard::open(display_.name().c_str(), &why);
  ASSERT_TRUE(link) << why;
  ui::set_desktop_clipboard(link.get());
  struct Unlink {
    ~Unlink() { ui::set_desktop_clipboard(nullptr); }
  } unlink;

  // Seventeen mebibytes of text: more than one request, even with big requests (16 MiB).
  std::string ours;
  for (int i = 0; ours.size() < (17u << 20); ++i) ours += "frame " + std::to_string(i) + "\n";
  ASSERT_TRUE(ui::open_clipboard(kNullHandle));
  ASSERT_TRUE(ui::empty_clipboard());
  ASSERT_TRUE(ui::set_clipboard_text(ours));
  ASSERT_TRUE(ui::close_clipboard());
  std::optional<std::string> pasted;
  ASSERT_TRUE(eventually([&] {
    pasted = pasted_elsewhere("UTF8_STRING");
    return pasted && pasted->size() == ours.size();
  })) << "no other program could paste the program's large text";
  EXPECT_TRUE(*pasted == ours);
}

// A clipboard manager of the desktop: it owns CLIPBOARD_MANAGER and, asked to save the clipboard
// (SAVE_TARGETS), takes its text from the owner before it answers.
class ClipboardManager {
 public:
  explicit ClipboardManager(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x_, XInternAtom(x_, "CLIPBOARD_MANAGER", False), window_, CurrentTime);
    XSync(x_, False);
  }
  ~ClipboardManager() {
    if (x_) XCloseDisplay(x_);
  }
  // Serves one request to save the clipboard, at most `patience` long; the text it saved.
  std::optional<std::string> save_once(std::chrono::milliseconds patience) {
    if (!x_) return std::nullopt;
    const Atom manager = XInternAtom(x_, "CLIPBOARD_MANAGER", False);
    const Atom save = XInternAtom(x_, "SAVE_TARGETS", False);
    const Atom clipboard = XInternAtom(x_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    const Atom into = XInternAtom(x_, "SAVED_TEXT", False);
    auto next = [&](XEvent* e) {
      auto deadline = Clock::now() + patience;
      while (!XPending(x_)) {
        if (Clock::now() > deadline) return false;
        pollfd p{ConnectionNumber(x_), POLLIN, 0};
        ::poll(&p, 1, 20);
      }
      XNextEvent(x_, e);
      return true;
    };
    XEvent e;
    do {
      if (!next(&e)) return std::nullopt;
    } while (e.type != SelectionRequest || e.xselectionrequest.selection != manager ||
             e.xselectionrequest.target != save);
    const XSelectionRequestEvent request = e.xselectionrequest;
    XConvertSelection(x_, clipboard, utf8, into, window_, CurrentTime);
    do {
      if (!next(&e)) return std::nullopt;
    } while (e.type != SelectionNotify);
    std::optional<std::string> saved;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (e.xselection.property != 0 &&
        XGetWindowProperty(x_, window_, into, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      saved = std::string(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    XSendEvent(x_, request.requestor, False, NoEventMask, &reply);
    XFlush(x_);
    return saved;
  }

 private:
  Display* x_ = nullptr;
  Window window_ = 0;
};

// When the program ends, what it copied stays on the desktop's clipboard through its manager.
TEST_F(DesktopDisplayTest, TheClipboardIsHandedToTheDesktopsManagerAtTheEnd) {
  ClipboardManager manager(display_.name());
  std::optional<std::string> saved;
  std::thread serving([&] { saved = manager.save_once(std::chrono::seconds(20)); });
  {
    std::string why;
    std::unique_ptr<DesktopClipboard> link = DesktopClipboard::open(display_.name().c_str(), &why);
    ASSERT_TRUE(link) << why;
    ui::set_desktop_clipboard(link.get());
    ASSERT_TRUE(ui::open_clipboard(kNullHandle));
    ASSERT_TRUE(ui::empty_clipboard());
    ASSERT_TRUE(ui::set_clipboard_text("Left knee flexion \xC2\xB0"));
    ASSERT_TRUE(ui::close_clipboard());
    ui::set_desktop_clipboard(nullptr);
  }  // the program's link closes as at its end
  serving.join();
  ASSERT_TRUE(saved.has_value()) << "the manager was not asked to save the clipboard";
  EXPECT_EQ(*saved, "Left knee flexion \xC2\xB0");
}

TEST_F(DesktopDisplayTest, ViewerMenusAndDialogsAreWindowsAPersonWorks) {
  // Started on no report: a path that names none would be said in a message box first.
  start(VALDRINVIEWER_PROGRAM_PATH, {});
  Place main;
  ASSERT_TRUE(eventually([&] {
    auto found = window_titled("ValdrinViewer");
    if (found) main = *found;
    return found && screen_matches_a_picture(main);
  })) << "no main window showing the frame's picture";

  Place menu;
  ASSERT_TRUE(open_file_menu(main, &menu)) << "the File menu did not open as a window of its own";
  press(XK_Escape);
  ASSERT_TRUE(eventually([&] { return menu_windows(main).empty(); }))
      << "Escape left the menu open";

  // File > Open asks for the report's folder in a dialog with an edit.
  ASSERT_TRUE(open_file_menu(main, &menu));
  click(menu.x + 30, menu.y + 1 + 9);
  Place dialog;
  ASSERT_TRUE(eventually([&] {
    auto found = window_titled("Open Report");
    if (found) dialog = *found;
    return found && screen_matches_a_picture(dialog);
  })) << "File > Open showed no dialog";
  type("trial7");
  EXPECT_TRUE(eventually([&] { return a_control_reads(1152, "trial7"); }))
      << "the edit did not take the typing";
  EXPECT_TRUE(eventually([&] { return screen_matches_a_picture(dialog); }));

  // The edit's text copied (Ctrl+Insert) pastes in another program; another program's text
  // pastes into the edit (Shift+Insert).
  if (on_path("xclip")) {
    chord(XK_Shift_L, XK_Home);
    chord(XK_Control_L, XK_Insert);
    std::optional<std::string> copied;
    EXPECT_TRUE(eventually([&] {
      copied = pasted_elsewhere("UTF8_STRING");
      return copied && copied->ends_with("trial7") && a_control_reads(1152, *copied);
    })) << "another program pasted "
        << copied.value_or("nothing");
    OtherProgramCopies other(display_.name(), "UTF8_STRING", "x9");
    EXPECT_TRUE(eventually([&] { return pasted_elsewhere("UTF8_STRING") == "x9"; }));
    press(XK_End);
    chord(XK_Shift_L, XK_Insert);
    EXPECT_TRUE(eventually([&] { return a_control_reads(1152, "trial7x9"); }))
        << "the edit did not take another program's text";
  }
  press(XK_Escape);
  ASSERT_TRUE(eventually([&] { return !window_titled("Open Report"); }))
      << "Escape left the dialog open";

  resize_and_close(main);
}

// A file dropped from a file manager on the viewer's frame is opened as one named on the command
// line.
TEST_F(DesktopDisplayTest, AFileDroppedOnTheViewerOpensThere) {
  const char* data = std::getenv("KORVATH_TESTDATA_DIR");
  ASSERT_NE(data, nullptr);
  start(VALDRINVIEWER_PROGRAM_PATH, {});
  Place main;
  ASSERT_TRUE(eventually([&] {
    auto found = window_titled("ValdrinViewer");
    if (found) main = *found;
    return found && screen_matches_a_picture(main);
  })) << "no main window showing the frame's picture";
  fs::path dropped = home_ / "Dropped Trial.c3d";
  fs::copy_file(fs::path(data) / "c3d/Eb015pi.c3d", dropped);
  ASSERT_TRUE(drop_files_at(main.x + main.width / 2, main.y + main.height / 2, {dropped.string()}))
      << "the frame did not take the drop";
  // The viewer opens reports: it looks for the dropped file's report and says it found none.
  Place box;
  ASSERT_TRUE(eventually([&] {
    for (const Place& p : shown_windows()) {
      if (p.window != main.window && title(p.window) == "ValdrinViewer") box = p;
    }
    return box.window != 0 && texts().find(dropped.string()) != std::string::npos;
  })) << "the dropped file did not reach the viewer: "
      << texts();
  press(XK_Return);
  ASSERT_TRUE(eventually([&] {
    for (const Place& p : shown_windows()) {
      if (p.window == box.window) return false;
    }
    return true;
  }));
  resize_and_close(main);
}

// Installed, the authoring program writes into the user's folder, never into the installation,
// starts from copies of the installed files, and keeps the user's own files as they were.
TEST(InstalledProgram, WritesIntoTheUsersFolderAndKeepsTheUsersFiles) {
  fs::path program(KORVATH_PROGRAM_PATH);
  // Beside the build's binary, so that a hard link can stand for the installed one.
  fs::path root = program.parent_path() / ("installed-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::path prefix = root / "prefix", user_home = root / "home";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/korvath");
  fs::create_directories(user_home / "data/korvath");
  fs::create_directories(prefix / "lib");
  // The program and the libraries it finds through its run path, in the installation's folders.
  const std::pair<fs::path, fs::path> installed[] = {
      {program, prefix / "bin/korvath"},
      {program.parent_path() / "libplatform.so", prefix / "lib/libplatform.so"},
      {program.parent_path() / "libplatform_movies.so", prefix / "lib/libplatform_movies.so"}};
  for (const auto& [built, place] : installed) {
    std::error_code ec;
    fs::create_hard_link(built, place, ec);
    if (ec) fs::copy_file(built, place);
  }
  std::ofstream(prefix / "share/korvath/ValdrinAppName.txt") << "Gait Lab North\n";
  std::ofstream(prefix / "share/korvath/VariableRanges.txt") << "installed\n";
  std::ofstream(user_home / "data/korvath/VariableRanges.txt") << "the user's\n";
  fs::permissions(prefix, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("HOME", user_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (user_home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (user_home / "data").c_str(), 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::chdir(root.c_str());
    std::string path = (prefix / "bin/korvath").string();
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::optional<int> status = wait_for_exit(pid, std::chrono::seconds(60));
  if (!status) stop(pid);
  fs::permissions(prefix, fs::perms::owner_write, fs::perm_options::add);
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(status && WIFEXITED(*status)) << "the installed program did not end";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(fs::exists(user_home / "data/korvath/ValdrinScripts.vsc"));
  EXPECT_EQ(read(user_home / "data/korvath/ValdrinAppName.txt"), "Gait Lab North\n");
  EXPECT_EQ(read(user_home / "data/korvath/VariableRanges.txt"), "the user's\n");
  EXPECT_EQ(read(prefix / "share/korvath/VariableRanges.txt"), "installed\n");
  for (const auto& entry : fs::recursive_directory_iterator(prefix))
    EXPECT_TRUE(entry.path().filename() == "korvath" || entry.path().extension() == ".txt" ||
                entry.path().extension() == ".so" || entry.is_directory())
        << "written into the installation: " << entry.path();
  EXPECT_FALSE(fs::exists(root / "ValdrinScripts.vsc"));
  fs::remove_all(root);
}

// A display that is named but cannot be opened: one line on stderr and a non-zero exit, for both
// programs, instead of running unseen.
TEST(DesktopDisplayStart, ADisplayThatCannotBeOpenedEndsTheProgramWithOneLine) {
  for (const char* path : {KORVATH_PROGRAM_PATH, VALDRINVIEWER_PROGRAM_PATH}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(fds[1], 2);
      // A display socket that cannot exist: the name is longer than any display number.
      ::setenv("DISPLAY", ":999999", 1);
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("KORVATH_HEADLESS");
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ::execl(path, path, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string err;
    auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char buffer[512];
      ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      err.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    std::optional<int> status = wait_for_exit(pid, std::chrono::seconds(10));
    if (!status) stop(pid);
    ASSERT_TRUE(status.has_value()) << path << " kept running without its display";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << path;
    EXPECT_NE(err.find("cannot open the display :999999"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// The display server going away under a program (the session ends without asking, the server
// fails) ends it at once with status 1 and one line saying why; each of its connections notices,
// and the program must not end twice over (a crash on the way out).
TEST_F(DesktopDisplayTest, AProgramWhoseDisplayGoesAwayEndsOnceWithoutACrash) {
  const char* const programs[] = {KORVATH_PROGRAM_PATH, VALDRINVIEWER_PROGRAM_PATH};
  int run = 0;
  for (const char* path : programs) {
    SCOPED_TRACE(path);
    auto own = std::make_unique<testsupport::VirtualDisplay>();
    std::string why;
    ASSERT_TRUE(own->start(&why, {1024, 768})) << why;
    testsupport::ProgramSetup setup;
    setup.home = home_ / ("gone-" + std::to_string(++run));
    fs::create_directories(setup.home);
    setup.errors = home_ / ("gone-errors-" + std::to_string(run));
    Program program(path, own->name(), setup);
    // Up once it shows a window on that display.
    ASSERT_TRUE(eventually([&] {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      XSync(own->x(), False);
      if (!XQueryTree(own->x(), DefaultRootWindow(own->x()), &root, &parent, &children, &count))
        return false;
      bool mapped = false;
      for (unsigned int i = 0; i < count && !mapped; ++i) {
        XWindowAttributes a{};
        mapped = XGetWindowAttributes(own->x(), children[i], &a) && a.map_state == IsViewable;
      }
      if (children) XFree(children);
      return mapped;
    })) << "the program showed no window";
    own.reset();
    std::optional<int> status = program.wait_exit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    std::ifstream errors(setup.errors);
    const std::string written(std::istreambuf_iterator<char>(errors), {});
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << written;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << written;
    const std::string line = "the connection to the X display was lost";
    const size_t first = written.find(line);
    EXPECT_NE(first, std::string::npos) << written;
    EXPECT_EQ(written.find(line, first + 1), std::string::npos)
        << "said more than once: " << written;
  }
}

// Asked to end from outside (SIGTERM: the session ends, or `kill`), a program on the desktop ends
// as when its main frame closes: within seconds, with status 0, leaving no temporary file. A menu
// or a dialog that is open then goes as with Escape.
TEST_F(DesktopDisplayTest, BothProgramsEndOnSigtermAsOnAClose) {
  enum class Open { Nothing, Menu, Dialog, MessageBox };
  // A report whose files are not a report: the viewer says so in a message box while it starts.
  const fs::path damaged = home_ / "damaged";
  fs::create_directories(damaged);
  for (const char* name : {"damaged.vrf", "damaged.dat"}) std::ofstream(damaged / name) << "junk";
  struct Case {
    const char* path;
    const char* title;
    std::vector<std::string> args;
    Open open;
  };
  const Case cases[] = {
      {KORVATH_PROGRAM_PATH, "Korvath", {}, Open::Nothing},
      {KORVATH_PROGRAM_PATH, "Korvath", {}, Open::Dialog},
      {VALDRINVIEWER_PROGRAM_PATH, "ValdrinViewer", {}, Open::Menu},
      {VALDRINVIEWER_PROGRAM_PATH,
       "ValdrinViewer",
       {(damaged / "damaged.vrf").string()},
       Open::MessageBox},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " with " << static_cast<int>(c.open) << " open");
    testsupport::ProgramSetup setup;
    setup.home = home_ / std::to_string(++run);
    setup.temp = setup.home / "temp";
    fs::create_directories(setup.temp);
    setup.errors = home_ / ("errors-" + std::to_string(run));
    setup.args = c.args;
    fs::remove_all(pictures());
    setup.program_pictures = pictures();
    Program program(c.path, display_.name(), setup);
    if (std::string(c.path) == KORVATH_PROGRAM_PATH) {
      ASSERT_NO_FATAL_FAILURE(put_the_data_manager_away());
    }
    Place main;
    // Where a window stands over the frame (the message box a start may show before the frame
    // is seen), the frame's picture is compared around it.
    ASSERT_TRUE(eventually([&] {
      auto found = window_titled(c.title);
      if (found) main = *found;
      if (!found) return false;
      std::vector<Place> over;
      for (const Place& p : shown_windows())
        if (p.window != main.window) over.push_back(p);
      return screen_matches_a_picture(main, over);
    })) << "no main window showing the frame's picture";
    auto menu_window = [&]() -> std::optional<Place> {
      for (const Place& p : shown_windows())
        if (p.window != main.window && p.width < 600 && p.height < 600) return p;
      return std::nullopt;
    };
    if (c.open == Open::MessageBox) {
      ASSERT_TRUE(eventually([&] { return window_named(c.title).has_value(); }))
          << "no message box about the damaged report";
    } else if (c.open != Open::Nothing) {
      // The File menu, the first item of the menu bar under the caption.
      click(main.x + 14, main.y + 4 + 19 + 9);
      Place menu;
      ASSERT_TRUE(eventually([&] {
        auto found = menu_window();
        if (found) menu = *found;
        return found && screen_matches_a_picture(menu);
      })) << "the File menu did not open";
      if (c.open == Open::Dialog) {
        // File > Open, the third item.
        click(menu.x + 30, menu.y + 1 + 2 * 19 + 9);
        ASSERT_TRUE(eventually([&] { return window_titled("Open Report").has_value(); }))
            << "File > Open showed no dialog";
      }
    }
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    std::optional<int> status = program.wait_exit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    // Whatever was open closed as on a close, not by the last resorts that end a program
    // which stays open.
    std::ifstream errors(setup.errors);
    const std::string written(std::istreambuf_iterator<char>(errors), {});
    EXPECT_NE(written.find("ending on SIGTERM"), std::string::npos) << written;
    EXPECT_EQ(written.find("stayed open"), std::string::npos) << written;
    EXPECT_EQ(written.find("ending now"), std::string::npos) << written;
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(fs::is_empty(setup.temp)) << "a temporary file was left";
    for (const auto& entry : fs::recursive_directory_iterator(setup.home))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace plat::present::test
