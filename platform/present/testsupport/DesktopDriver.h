#pragma once
// Working the programs on a real X display from a test, only as a person would: a virtual X
// server (Xvfb) started for the test, the programs started on it with a home of their own, input
// through the X test extension, windows found by their names and places, and the screen read back
// (XGetImage). Shared by the display tests of the presenter and the scripted session through both
// programs; never linked into a program.
//
// The X headers stay out of this header: windows are plain numbers here.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

struct _XDisplay;

namespace plat::gfx {
class Bitmap;
}

namespace plat::present::testsupport {

using Clock = std::chrono::steady_clock;
// How long the tests wait for a window, a picture or a program to end.
constexpr auto kPatience = std::chrono::seconds(60);

// A wait's patience that a busy machine does not decide: once the patience has passed, the wait
// goes on for as long as the processes it watches keep using the processor (a few seconds at a
// time), since a slow program is not a stuck one, up to a bound no load reaches. A program
// waiting for something that never comes uses none, and the wait ends.
class WorkingPatience {
 public:
  WorkingPatience(std::chrono::milliseconds patience, std::function<long()> cpu_ticks);
  bool still_waiting();

 private:
  static constexpr long kWorkingTicks = 20;  // a fifth of a second of processor time
  static constexpr auto kMoreTime = std::chrono::seconds(5);
  Clock::time_point limit_, bound_;
  std::function<long()> read_ticks_;
  long ticks_ = 0;
};

// The processor time, in clock ticks, that the programs the test started have used: its children
// other than the display server, whose work the test's own looking at the screen makes. Only the
// test's own children are read, not every process of the machine.
long programs_cpu_ticks();

// Whether a program of the name can be started from the PATH.
bool on_path(const std::string& name);

// A variable of the test's environment (the display, the desktop library's driver) set for a
// test and put back as it was when it ends.
class EnvironmentKept {
 public:
  explicit EnvironmentKept(const char* name);
  ~EnvironmentKept();
  EnvironmentKept(const EnvironmentKept&) = delete;
  EnvironmentKept& operator=(const EnvironmentKept&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// Waits for a child to end, with `timeout` as its patience; its exit status when it ended.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);
// Asks a child to end, then ends it.
void stop(pid_t pid);

// Runs a program on the display to its end and gives what it printed; nothing when it failed.
std::optional<std::string> output_of(const std::string& display, std::vector<std::string> args);

// Another program that puts data of one kind on the desktop's clipboard (xclip) and keeps it
// there until it is replaced or the program is stopped.
class OtherProgramCopies {
 public:
  OtherProgramCopies(const std::string& display, const std::string& target,
                     const std::string& bytes);
  ~OtherProgramCopies();
  OtherProgramCopies(const OtherProgramCopies&) = delete;
  OtherProgramCopies& operator=(const OtherProgramCopies&) = delete;

 private:
  pid_t pid_ = -1;
};

// A virtual X server on a display number it picks itself (-displayfd), stopped with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts the server (a screen of the size, 24 bits) and connects; false with the reason in *why.
  bool start(std::string* why, Size size = {1920, 1080});
  // Whether the server offers the X test extension that sends input.
  bool has_test_input() const;

  _XDisplay* x() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  _XDisplay* display_ = nullptr;
};

// Where the environment and the folders of a program come from.
struct ProgramSetup {
  std::filesystem::path home;              // HOME, and the current folder
  std::filesystem::path config;            // XDG_CONFIG_HOME (empty: <home>/config)
  std::filesystem::path data;              // XDG_DATA_HOME (empty: <home>/data)
  std::filesystem::path temp;              // TMPDIR (empty: left as it is)
  std::filesystem::path program_pictures;  // KORVATH_SCREEN_PICTURES (empty: not set)
  std::filesystem::path errors;            // the program's stderr (empty: the test's)
  std::vector<std::string> args;
};

// One of the programs, started on the display.
class Program {
 public:
  Program(const std::string& path, const std::string& display, const ProgramSetup& setup);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit status once the program ended within the patience; nothing while it runs.
  std::optional<int> wait_exit(
      std::chrono::milliseconds timeout =
          std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  bool running();
  // The program's process, for signals from outside.
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Place {
  unsigned long window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The test's own connection to the display: looking at windows and the screen, and input.
class Screen {
 public:
  explicit Screen(_XDisplay* x) : x_(x) {}

  // Checks the condition whenever the display reports something, else 50 ms after the last look,
  // then less and less often (at most 250 ms apart: each look, a picture of the screen read and
  // compared, takes processor time from the programs it waits for), until it holds or the
  // patience runs out while the programs the test started do nothing.
  bool eventually(const std::function<bool()>& condition,
                  std::chrono::milliseconds patience =
                      std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));

  // Lets the programs work for a moment while the display is watched.
  void pause(std::chrono::milliseconds time);

  // The viewable top-level windows, from the bottom of the stack up.
  std::vector<Place> shown_windows();
  std::string title(unsigned long window);
  // The bottom-most shown window whose title starts with the text (the first one shown).
  std::optional<Place> window_titled(const std::string& prefix);
  // The top-most shown window whose title is the text.
  std::optional<Place> window_named(const std::string& title);
  // The window that has the keyboard (0: none).
  unsigned long focus();

  // The pixels of a part of the screen.
  std::shared_ptr<gfx::Bitmap> grab(int x, int y, int width, int height);
  std::shared_ptr<gfx::Bitmap> grab(const Place& place) {
    return grab(place.x, place.y, place.width, place.height);
  }

  // Sizes a top-level window from the desktop, as a window manager does when a person drags its
  // border.
  void resize(const Place& window, int width, int height);

  void move_to(int x, int y);
  void click(int x, int y, int button = 1);
  // Two clicks of the left button close together, as a person double-clicks.
  void double_click(int x, int y);
  void button(int button, bool down);
  // A drag with the left button from one point to another in small steps, as a hand moves.
  void drag(int from_x, int from_y, int to_x, int to_y);
  // A key by its X key symbol (XK_Return, XK_Escape, 'a').
  void press(unsigned long keysym);
  // Typed text: the characters of a US keyboard, with Shift where a character needs it.
  void type(const std::string& text);
  // A key pressed while a modifier (XK_Shift_L, XK_Control_L, XK_Alt_L) is held.
  void chord(unsigned long modifier, unsigned long keysym);

 private:
  // How long a wait leaves the screen alone between two looks: at first, and at most.
  static constexpr std::chrono::milliseconds kFirstInterval{50}, kLongestInterval{250};

  // Takes what the display reported, waiting for it at most `longest`.
  void watch_display(std::chrono::milliseconds longest);

  _XDisplay* x_;
};

// How far two pictures of one size differ: the share of pixels (0..1) whose channels differ by
// more than the tolerance.
double share_of_pixels_differing(const gfx::Bitmap& a, const gfx::Bitmap& b, int tolerance);

// Where an area of one picture shows in another, shifted by at most `most_shift` pixels each
// way (the other program's bars may put it elsewhere), and how far it differs there.
struct PaneMatch {
  int dx = 0, dy = 0;
  double differing = 1.0;  // the share of the area's pixels that differ past the tolerance
};
PaneMatch find_area(const gfx::Bitmap& picture, const Rect& area, const gfx::Bitmap& other,
                    int most_shift, int tolerance);

}  // namespace plat::present::testsupport
