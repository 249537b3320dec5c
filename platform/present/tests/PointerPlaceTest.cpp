// Where the pointer is, as the desktop reports it while it passes between two windows (a menu
// over the frame it opened from): after a click in the menu, the desktop library reports a motion
// of the frame, without any distance moved, at the place the pointer had inside the menu. Taken
// as the frame's own place, the pointer seemed to jump to another item of the menu, which closed
// the sub-menu the click had just opened. Skipped when Xvfb is not installed.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/present/Presenter.h"
#include "platform/present/testsupport/DesktopDriver.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {
namespace {

namespace ts = testsupport;

constexpr const char* kPointerClass = "KorvathPointerPlaceWindow";

Handle MakeShown(Rect rect, uint32_t ex_style, const char* text) {
  ui::WindowSpec made;
  made.class_name = kPointerClass;
  made.text = text;
  made.style = ui::ws::kPopup | ui::ws::kVisible;
  made.ex_style = ex_style;
  made.rect = rect;
  return ui::create_window(std::move(made));
}

// The desktop library's window shown at that place on the screen.
uint32_t DesktopWindowAt(Point place) {
  for (uint32_t id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window == nullptr) continue;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x == place.x && y == place.y) return id;
  }
  return 0;
}

TEST(PointerPlace, AMotionReportedForAnotherWindowWithoutDistanceIsTakenWhereThePointerIs) {
  if (!ts::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ts::VirtualDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(&why, {800, 600})) << why;
  if (!display.has_test_input()) GTEST_SKIP() << "the display takes no test input";
  ts::EnvironmentKept kept_display("DISPLAY"), kept_driver("SDL_VIDEODRIVER");
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  std::unique_ptr<Presenter> presenter = Presenter::open(&why);
  ASSERT_NE(presenter, nullptr) << why;
  if (!ui::find_class(kPointerClass, nullptr)) {
    ui::WindowClass window_class;
    window_class.name = kPointerClass;
    window_class.proc = &ui::default_window_proc;
    window_class.background = rgb(255, 255, 255);
    ui::register_class(window_class);
  }
  const Rect frame_place{40, 40, 540, 440};
  const Rect menu_place{300, 200, 450, 400};
  const Handle frame = MakeShown(frame_place, 0, "Frame");
  const Handle menu = MakeShown(menu_place, ui::ws::kExTopmost, "Menu");
  ts::Screen screen(display.x());
  const auto idle = [&] {
    ui::pump_pending();
    presenter->pump();
    presenter->wait(20);
  };
  uint32_t frame_id = 0;
  ASSERT_TRUE(screen.eventually([&] {
    idle();
    frame_id = DesktopWindowAt(frame_place.top_left());
    return frame_id != 0 && DesktopWindowAt(menu_place.top_left()) != 0;
  })) << "both windows on the screen";

  // The pointer over the menu, 60 pixels into it both ways.
  const Point pointer = menu_place.top_left() + Point{60, 60};
  screen.move_to(pointer.x, pointer.y);
  ASSERT_TRUE(screen.eventually([&] {
    idle();
    return ui::cursor_pos() == pointer;
  })) << "the pointer over the menu";

  // The frame's motion at the menu's place, no distance moved, as the library reports it.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = frame_id;
  motion.motion.x = 60;
  motion.motion.y = 60;
  ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
  for (int i = 0; i < 5; ++i) idle();
  EXPECT_EQ(ui::cursor_pos(), pointer) << "the pointer taken at the frame's place "
                                       << frame_place.left + 60 << "," << frame_place.top + 60;

  // A motion that moves is the frame's own, at its place.
  const Point in_frame = frame_place.top_left() + Point{30, 30};
  screen.move_to(in_frame.x, in_frame.y);
  EXPECT_TRUE(screen.eventually([&] {
    idle();
    return ui::cursor_pos() == in_frame;
  })) << "the pointer over the frame";

  ui::destroy_window(menu);
  ui::destroy_window(frame);
  ui::pump_pending();
  presenter.reset();
}

}  // namespace
}  // namespace plat::present::test
