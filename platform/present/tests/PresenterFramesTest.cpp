// What reaches the screen (SDL's in-memory display) once the loop is idle: a frame that settles
// through a burst of sizes, with a window its sibling partly covers, and then a window repainted
// in part, shows exactly the picture the window module composes for it, although the presenter
// puts at most one picture a frame on the screen and holds the rest back.

#include <SDL2/SDL.h>
#include <SDL2/SDL_pixels.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/present/Presenter.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowScroll.h"

namespace plat::present::test {
namespace {

// Each window paints stripes in a colour of its own and of the times it was asked to look new.
std::map<Handle, int>& looks() {
  static std::map<Handle, int> value;
  return value;
}

ui::LResult striped_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message != ui::msg::kPaint) return ui::default_window_proc(h, message, wparam, lparam);
  ui::PaintStruct ps = ui::begin_paint(h);
  const Rect r = ui::client_rect(h);
  const int look = looks()[h];
  ps.dc->fill_rect(r, gfx::Brush::solid(rgb(static_cast<uint8_t>(30 * (h % 8)),
                                            static_cast<uint8_t>(60 * look), 180)));
  for (int32_t y = r.top; y < r.bottom; y += 5)
    ps.dc->fill_rect({r.left, y, r.right, y + 2}, gfx::Brush::solid(rgb(240, 240, 10)));
  ui::end_paint(h, ps);
  return 0;
}

class PresenterFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver) driver_ = driver;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    screen_ = ui::desktop_rect();
    work_ = ui::work_area();
    std::string why;
    presenter_ = Presenter::open(&why);
    ASSERT_NE(presenter_, nullptr) << why;
    if (!ui::find_class(kClass, nullptr)) {
      ui::WindowClass window_class;
      window_class.name = kClass;
      window_class.proc = &striped_proc;
      window_class.background = rgb(255, 255, 255);
      ui::register_class(window_class);
    }
  }
  void TearDown() override {
    if (frame_ != kNullHandle) ui::destroy_window(frame_);
    ui::pump_pending();
    presenter_.reset();
    ui::set_desktop(screen_, work_);
    if (driver_) {
      ::setenv("SDL_VIDEODRIVER", driver_->c_str(), 1);
    } else {
      ::unsetenv("SDL_VIDEODRIVER");
    }
  }

  Handle make(Handle parent, Rect rect, uint32_t style, const char* text = "") {
    ui::WindowSpec made;
    made.class_name = kClass;
    made.text = parent == kNullHandle ? "Settling frame" : text;
    made.style = style;
    made.rect = rect;
    made.parent = parent;
    return ui::create_window(std::move(made));
  }

  // The loop's step after painting: the desktop's events taken, what changed presented at most
  // once a frame.
  void step() {
    ui::pump_pending();
    presenter_->pump();
  }
  // The loop, idle: it waits (a held-back presenting ends the wait when its frame is due) and
  // takes the desktop's events again.
  void idle() {
    for (int i = 0; i < 3; ++i) {
      step();
      presenter_->wait(40);
    }
    step();
  }

  // The frame's window on the desktop; null when it is not there.
  static SDL_Window* frame_window() {
    for (uint32_t id = 1; id < 256; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::string(SDL_GetWindowTitle(w)) == "Settling frame") return w;
    }
    return nullptr;
  }

  // Whether the screen shows the frame's composed picture, pixel for pixel.
  ::testing::AssertionResult screen_shows_frame() {
    SDL_Window* window = frame_window();
    if (!window) return ::testing::AssertionFailure() << "the frame is not on the desktop";
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888)
      return ::testing::AssertionFailure() << "no screen of 32-bit pixels";
    const std::shared_ptr<gfx::Bitmap> picture = ui::compose_window(frame_);
    if (picture->width() != surface->w || picture->height() != surface->h)
      return ::testing::AssertionFailure() << "the screen is " << surface->w << "x" << surface->h;
    for (int32_t y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
      for (int32_t x = 0; x < surface->w; ++x) {
        const Color shown = rgb(static_cast<uint8_t>(row[x] >> 16),
                                static_cast<uint8_t>(row[x] >> 8), static_cast<uint8_t>(row[x]));
        if (shown != picture->pixel(x, y))
          return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows " << std::hex
                                               << shown << " for " << picture->pixel(x, y);
      }
    }
    return ::testing::AssertionSuccess();
  }

  static constexpr const char* kClass = "KorvathSettlingWindow";
  std::unique_ptr<Presenter> presenter_;
  Handle frame_ = kNullHandle;

 private:
  std::optional<std::string> driver_;
  Rect screen_, work_;
};

TEST_F(PresenterFrames, ABurstOfSizesAndAPartRepaintedEndWithTheComposedPictureOnTheScreen) {
  frame_ = make(kNullHandle, {20, 20, 620, 440}, ui::ws::kOverlappedWindow | ui::ws::kVisible);
  const uint32_t child = ui::ws::kChild | ui::ws::kVisible;
  const Handle bar = make(frame_, {0, 0, 1, 1}, child);
  const Handle pane = make(frame_, {0, 0, 1, 1}, child | ui::ws::kBorder);
  // A tip over part of the pane, the pane partly covered.
  const Handle tip = make(frame_, {250, 60, 330, 120}, child);
  idle();
  ASSERT_TRUE(screen_shows_frame()) << "the frame as made";

  // The frame settles: the bar takes its width in steps, the pane beside it, each step painted
  // and handed to the presenter at once.
  for (int32_t side : {170, 150, 144, 160, 150}) {
    ui::move_window(bar, {0, 0, side, 380});
    ui::move_window(pane, {side + 4, 0, 590, 380});
    step();
  }
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the settled frame";

  // The pane repainted in part, under and beside the tip; then the tip moves off without a redraw
  // of the pane.
  looks()[pane] = 3;
  const Rect part{60, 40, 140, 90};
  ui::invalidate_rect(pane, &part, true);
  step();
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "a part repainted";
  ui::move_window(tip, {400, 200, 480, 260});
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the tip moved";
}

// After its first picture, what a window's painting or drawing changes is composed straight into
// the screen by itself, and what is arranged anew is composed whole: each kind of change, alone,
// shows on the screen exactly as the composed picture, in a frame with a menu bar, scroll bars and
// a captioned child over another.
TEST_F(PresenterFrames, EachKindOfChangeAloneEndsWithTheComposedPictureOnTheScreen) {
  frame_ = make(kNullHandle, {30, 30, 730, 530},
                ui::ws::kOverlappedWindow | ui::ws::kVScroll | ui::ws::kHScroll | ui::ws::kVisible);
  auto bar = std::make_unique<menu::Menu>();
  bar->append(menu::kString, 101, "&File");
  bar->append(menu::kString, 102, "&Edit");
  ui::set_menu(frame_, std::move(bar));
  const uint32_t child = ui::ws::kChild | ui::ws::kVisible;
  const Handle pane = make(frame_, {10, 10, 400, 300}, child | ui::ws::kBorder);
  const Handle captioned = make(frame_, {200, 150, 520, 380}, child | ui::ws::kCaption, "Pane");
  const Handle inner = make(captioned, {20, 20, 200, 120}, child);
  ui::ScrollInfo range;
  range.mask = ui::sif::kRange | ui::sif::kPage | ui::sif::kPos;
  range.min = 0;
  range.max = 100;
  range.page = 10;
  range.pos = 0;
  ui::set_scroll_info(frame_, ui::sb::kVert, range);
  idle();
  ASSERT_TRUE(screen_shows_frame()) << "the frame as made";

  const Rect part{30, 20, 150, 200};
  looks()[pane] = 2;
  ui::invalidate_rect(pane, &part, true);
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "a part of the pane repainted, under the captioned child";

  if (auto dc = ui::client_dc(inner)) {
    dc->fill_rect({5, 5, 60, 40}, gfx::Brush::solid(rgb(200, 20, 20)));
  }
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "drawn in a child outside a paint";

  range.mask = ui::sif::kPos;
  range.pos = 60;
  ui::set_scroll_info(frame_, ui::sb::kVert, range);
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the scroll bar's thumb moved";

  ui::window_menu(frame_)->enable(1, menu::kByPosition | menu::kGrayed);
  looks()[inner] = 1;
  ui::invalidate_rect(inner, nullptr, true);
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "a menu item grayed, a child repainted";

  ui::set_window_text(captioned, "Pane 2");
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the child's caption retitled";

  ui::enable_window(captioned, false);
  ui::set_window_pos(pane, ui::kInsertTop, {}, ui::swp::kNoMove | ui::swp::kNoSize);
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the pane brought over the captioned child";

  ui::show_window(captioned, ui::sw::kHide);
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "the captioned child hidden";
}

// A window closed over the frame makes the desktop lose what it showed there, not the screen's
// pixels, which hold the frame as last presented: they go to the desktop again as they are, with
// what changed since composed into them, and the frame is not composed again whole (a desktop
// loses a maximised frame's pixels each time a menu or a dialog over it closes).
TEST_F(PresenterFrames, PixelsTheDesktopLostAreSentAgainWithoutComposingTheFrameAgain) {
  frame_ = make(kNullHandle, {40, 40, 440, 340}, ui::ws::kOverlappedWindow | ui::ws::kVisible);
  const Handle pane = make(frame_, {10, 10, 300, 200}, ui::ws::kChild | ui::ws::kVisible);
  idle();
  ASSERT_TRUE(screen_shows_frame()) << "the frame as made";
  SDL_Window* window = frame_window();
  ASSERT_NE(window, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  // A pixel of the screen's that only a composition of the whole frame would write again.
  auto* corner = static_cast<uint32_t*>(surface->pixels) +
                 static_cast<size_t>(surface->h - 2) * surface->pitch / 4 + (surface->w - 2);
  const uint32_t composed = *corner;
  const auto lose_pixels = [&] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };

  *corner = composed ^ 0x00FFFFFFu;
  lose_pixels();
  idle();
  EXPECT_EQ(*corner, composed ^ 0x00FFFFFFu) << "the frame was composed again whole";
  EXPECT_EQ(SDL_GetWindowSurface(window), surface);
  *corner = composed;
  EXPECT_TRUE(screen_shows_frame()) << "pixels lost alone";

  // Lost while part of the pane is painted anew, and while the pane moves.
  looks()[pane] = 2;
  const Rect part{20, 20, 120, 90};
  ui::invalidate_rect(pane, &part, true);
  lose_pixels();
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "pixels lost, a part repainted";
  ui::move_window(pane, {30, 25, 320, 215});
  lose_pixels();
  idle();
  EXPECT_TRUE(screen_shows_frame()) << "pixels lost, the pane moved";
}

// Composed straight into a screen's pixels, a window shows as its composed picture converted into
// the screen's format: whole, in the part a screen smaller than the window shows, and in the parts
// its painting changed, composed again alone.
TEST_F(PresenterFrames, AWindowComposedStraightIntoAScreenIsItsPictureConverted) {
  frame_ = make(kNullHandle, {0, 0, 320, 240},
                ui::ws::kOverlappedWindow | ui::ws::kVScroll | ui::ws::kVisible);
  auto bar = std::make_unique<menu::Menu>();
  bar->append(menu::kString, 101, "&File");
  ui::set_menu(frame_, std::move(bar));
  const uint32_t child = ui::ws::kChild | ui::ws::kVisible;
  const Handle captioned = make(frame_, {40, 30, 260, 200}, child | ui::ws::kCaption, "Pane");
  const Handle inner = make(captioned, {10, 10, 300, 90}, child);  // past its parent's edge
  ui::pump_pending();
  struct Case {
    const char* name;
    uint32_t format;
    bool swapped;
    uint32_t top;
  };
  for (const Case& c : {Case{"XBGR8888", SDL_PIXELFORMAT_XBGR8888, false, 0u},
                        Case{"ABGR8888", SDL_PIXELFORMAT_ABGR8888, false, 0u},
                        Case{"XRGB8888", SDL_PIXELFORMAT_RGB888, true, 0u},
                        Case{"ARGB8888", SDL_PIXELFORMAT_ARGB8888, true, 0xFF000000u}}) {
    for (const Point origin : {Point{0, 0}, Point{7, 13}}) {
      const Size size{300, 200};
      std::vector<uint32_t> expected(static_cast<size_t>(size.cx * size.cy), 0xDEADBEEFu);
      std::vector<uint32_t> got = expected;
      const ui::ScreenImage screen{got.data(), size.cx * 4, size, c.swapped, c.top};
      std::shared_ptr<gfx::Bitmap> picture = ui::compose_window(frame_);
      update_screen(*picture, origin, expected.data(), size.cx * 4, c.format, size, true);
      const Rect part = Rect{0, 0, size.cx, size.cy}.intersected(
          picture->rect().translated(-origin.x, -origin.y));
      EXPECT_EQ(ui::compose_window_into(frame_, screen, origin), (std::vector<Rect>{part}))
          << c.name;
      EXPECT_TRUE(got == expected) << c.name << " at " << origin.x << "," << origin.y;

      // Part of the inner child painted anew: only what changed is composed again.
      looks()[inner] = looks()[inner] + 1;
      const Rect painted{20, 5, 120, 60};
      ui::take_drawn_parts(frame_);
      ui::invalidate_rect(inner, &painted, true);
      ui::pump_pending();
      const std::vector<Rect> drawn = ui::take_drawn_parts(frame_);
      ASSERT_FALSE(drawn.empty()) << c.name;
      picture = ui::compose_window(frame_);
      update_screen(*picture, origin, expected.data(), size.cx * 4, c.format, size, false);
      EXPECT_FALSE(ui::compose_window_into(frame_, screen, origin, &drawn).empty()) << c.name;
      EXPECT_TRUE(got == expected) << c.name << " parts at " << origin.x << "," << origin.y;
    }
  }
}

}  // namespace
}  // namespace plat::present::test
