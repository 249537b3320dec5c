// A dialog closed just before long work (a file chosen for an import whose progress shows on the
// status bar): the part of the frame the dialog covered shows the frame again while the work goes
// on, although the program takes no event from the desktop until the work ends. Skipped when
// Xvfb is not installed.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/present/Presenter.h"
#include "platform/present/testsupport/DesktopDriver.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

// The desktop's message bus library, loaded by the display's input methods, keeps a block of its
// own to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace plat::present::test {
namespace {

namespace ts = testsupport;

constexpr Color kFrameColour = rgb(40, 120, 200);
constexpr Color kDialogColour = rgb(220, 60, 20);
constexpr const char* kClass = "KorvathBusyRepaintWindow";

// Each window is filled with the colour its text names.
ui::LResult filled_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message != ui::msg::kPaint) return ui::default_window_proc(h, message, wparam, lparam);
  ui::PaintStruct ps = ui::begin_paint(h);
  const Color colour = ui::window_text(h) == "Dialog" ? kDialogColour : kFrameColour;
  ps.dc->fill_rect(ui::client_rect(h), gfx::Brush::solid(colour));
  ui::end_paint(h, ps);
  return 0;
}

Handle Make(Handle owner_or_parent, Rect rect, uint32_t style, const char* text) {
  ui::WindowSpec made;
  made.class_name = kClass;
  made.text = text;
  made.style = style;
  made.rect = rect;
  made.parent = owner_or_parent;
  return ui::create_window(std::move(made));
}

TEST(BusyRepaint, TheFrameUnderADialogClosedBeforeLongWorkShowsWhileTheWorkGoesOn) {
  if (!ts::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ts::VirtualDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(&why, {800, 600})) << why;
  ts::EnvironmentKept kept_display("DISPLAY"), kept_driver("SDL_VIDEODRIVER");
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  std::unique_ptr<Presenter> presenter = Presenter::open(&why);
  ASSERT_NE(presenter, nullptr) << why;
  if (!ui::find_class(kClass, nullptr)) {
    ui::WindowClass window_class;
    window_class.name = kClass;
    window_class.proc = &filled_proc;
    window_class.background = rgb(255, 255, 255);
    ui::register_class(window_class);
  }
  const Handle frame =
      Make(kNullHandle, {40, 40, 540, 440}, ui::ws::kPopup | ui::ws::kVisible, "Frame");
  const Handle bar = Make(frame, {0, 380, 500, 400}, ui::ws::kChild | ui::ws::kVisible, "Bar");
  Handle dialog = Make(frame, {140, 140, 440, 340},
                       ui::ws::kPopup | ui::ws::kCaption | ui::ws::kVisible, "Dialog");
  ts::Screen screen(display.x());
  // The middle of the dialog's place on the screen.
  const auto middle = [&] { return screen.grab(290, 240, 1, 1)->pixel(0, 0); };
  const auto idle = [&] {
    ui::pump_pending();
    presenter->pump();
    presenter->wait(20);
  };
  ASSERT_TRUE(screen.eventually([&] {
    idle();
    return middle() == kDialogColour;
  })) << "the dialog over the frame";

  // The dialog ends; the work starts at once, its progress painted now and then.
  ui::destroy_window(dialog);
  dialog = kNullHandle;
  for (int step = 0; step < 25; ++step) {
    SDL_Delay(20);
    ui::redraw_window(bar, nullptr,
                      ui::rdw::kInvalidate | ui::rdw::kUpdateNow | ui::rdw::kAllChildren);
  }
  EXPECT_EQ(middle(), kFrameColour) << "the frame where the dialog was, while the work goes on";

  ui::destroy_window(frame);
  ui::pump_pending();
  presenter.reset();
}

}  // namespace
}  // namespace plat::present::test
