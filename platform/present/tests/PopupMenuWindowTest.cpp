// What a pop-up menu shows: owner-drawn items drawn by their painter, at the width it asks for,
// and the default item in bold. The test looks at the menu's window while it is open, from a
// helper window's timer under the loop's virtual time, then dismisses it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ctl/MenuItemPainter.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/MenuFlags.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/present/PopupMenuWindow.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Timer.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {
namespace {

// The helper's window procedure captures nothing, so the test's callback reaches it through this
// global. It points at a local of show(), which sets it before the menu opens and clears it
// afterwards; while it is null, a timer message goes to the default procedure.
std::function<void()>* g_look = nullptr;

// A swatch of the item's colour, as the colour pickers draw theirs, and what it was asked.
class SwatchPainter : public ctl::MenuItemPainter {
 public:
  // Only the width is answered; the height stays as the request brought it, and the test expects
  // rows of 19.
  void measure_menu_item(ctl::MeasureItemRequest& request) const override {
    measured.push_back(request.item_id);
    request.item_width = 120;
  }
  void draw_menu_item(const ctl::DrawItemRequest& request) const override {
    // The copy outlives the call, its dc included; the test reads only its plain values
    // afterwards.
    drawn.push_back(request);
    // In a row {0, 0, 120, 19} the swatch is {16, 4, 116, 15}, that is 100 x 11 = 1100 pixels, far
    // above the 100 the test asks for.
    const Rect inner{request.item_rect.left + 16, request.item_rect.top + 4,
                     request.item_rect.right - 4, request.item_rect.bottom - 4};
    request.dc->fill_rect(inner, gfx::Brush::solid(static_cast<Color>(request.item_data)));
  }
  // Both overrides are const, so the records have to be mutable.
  mutable std::vector<uint32_t> measured;
  mutable std::vector<ctl::DrawItemRequest> drawn;
};

class PopupMenuWindowTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ui::WindowClass c;
    c.name = "PopupMenuWindowTestHelper";
    c.proc = [](Handle h, uint32_t m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
      if (m == ui::msg::kTimer && g_look) {
        // Stopped before the callback runs, so one opening of the menu gets one look and one
        // Escape.
        ui::kill_timer(h, 1);
        (*g_look)();
        return 0;
      }
      return ui::default_window_proc(h, m, wp, lp);
    };
    ui::register_class(c);
    ui::WindowSpec window_spec;
    window_spec.class_name = c.name;
    window_spec.rect = {0, 0, 10, 10};
    helper_ = ui::create_window(std::move(window_spec));
    time_ = std::make_unique<ui::VirtualTime>(clock());
  }
  // Undoes SetUp backwards: the virtual time, the window, then the class the window was made from,
  // and the base fixture last.
  void TearDown() override {
    time_.reset();
    g_look = nullptr;
    if (helper_) ui::destroy_window(helper_);
    ui::unregister_class("PopupMenuWindowTestHelper");
    Fixture::TearDown();
  }

  // The menu's window, painted, as it stands while open; the menu is then dismissed.
  struct Shown {
    Rect window;
    std::shared_ptr<gfx::Bitmap> pixels;
  };
  // Tracking returns only once the menu is dismissed, so the look has to happen from inside its
  // loop, by the timer. The pixels stay null when no menu window was found, which callers must
  // check before using them.
  Shown show(const menu::MenuSnapshot& snapshot) {
    Shown shown;
    // Capturing by reference holds because the tracking call ends before this frame does.
    std::function<void()> look = [&] {
      for (Handle h : ui::top_level_windows()) {
        if (ui::window_class_name(h) != "PopupMenuWindow") continue;
        // Any painting still pending is done now, so the surface taken below is complete.
        ui::update_window(h);
        shown.window = ui::window_rect(h);
        // Sharing the bitmap keeps it alive after the menu's window is gone.
        shown.pixels = ui::window_surface(h);
      }
      // Sent even when the loop above found no menu window, so that the test fails on null pixels
      // instead of waiting on an open menu.
      ui::inject_key_down(ui::vk::kEscape);
      ui::inject_key_up(ui::vk::kEscape);
    };
    g_look = &look;
    ui::set_focus(helper_);  // Escape goes to the window the menu opened over
    // Set before the tracking call, which blocks; the id 1 is the one the window procedure stops.
    ui::set_timer(helper_, 1, 100);
    // Zero means that nothing was chosen. EXPECT is needed here, as ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(track_popup_menu_window(snapshot, {100, 100}, helper_), 0u);
    g_look = nullptr;
    return shown;
  }

  // The area's right and bottom are left out, and it must lie inside the bitmap. The top byte is
  // masked off, so the colour passed in must have a zero top byte to match at all.
  static int count(const gfx::Bitmap& pixels, const Rect& area, Color colour) {
    int n = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      for (int32_t x = area.left; x < area.right; ++x)
        n += (pixels.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
    }
    return n;
  }

  Handle helper_ = kNullHandle;
  std::unique_ptr<ui::VirtualTime> time_;
};

TEST_F(PopupMenuWindowTest, AnOwnerDrawnItemIsDrawnByItsPainterAtTheWidthItAsks) {
  SwatchPainter painter;
  ctl::add_menu_item_painter(501, painter);
  ctl::add_menu_item_painter(502, painter);
  menu::MenuSnapshot snapshot;
  snapshot.items = {{501, menu::kOwnerDraw | menu::kChecked, "", 0x0000FF, {}},
                    {502, menu::kOwnerDraw, "", 0x00FF00, {}}};
  Shown shown = show(snapshot);
  ASSERT_NE(shown.pixels, nullptr) << "the menu did not open";

  EXPECT_EQ(painter.measured, (std::vector<uint32_t>{501, 502}));
  EXPECT_GE(shown.pixels->width(), 120) << "the menu is as wide as its pictures";
  // Two rows of the menu's height; each shows its swatch.
  const int32_t width = shown.pixels->width();
  const Rect first{0, 0, width, 19}, second{0, 19, width, 38};
  EXPECT_GT(count(*shown.pixels, first, 0x0000FF), 100);
  EXPECT_EQ(count(*shown.pixels, first, 0x00FF00), 0);
  EXPECT_GT(count(*shown.pixels, second, 0x00FF00), 100);
  ASSERT_FALSE(painter.drawn.empty());
  // A reference into the vector, good only until drawn is cleared below.
  const ctl::DrawItemRequest& request = painter.drawn.front();
  EXPECT_EQ(request.control_type, ctl::odt::kMenu);
  EXPECT_EQ(request.item_id, 501u);
  EXPECT_EQ(request.item_rect, first);
  EXPECT_NE(request.item_state & ctl::ods::kChecked, 0u) << "the painter draws the check mark";

  // Once the painter is gone the item shows as a plain row again.
  ctl::remove_menu_item_painter(painter);
  painter.drawn.clear();
  shown = show(snapshot);
  ASSERT_NE(shown.pixels, nullptr);
  EXPECT_TRUE(painter.drawn.empty());
  EXPECT_EQ(count(*shown.pixels, {0, 0, shown.pixels->width(), 19}, 0x0000FF), 0);
}

TEST_F(PopupMenuWindowTest, TheDefaultItemShowsInBold) {
  menu::MenuSnapshot plain, with_default;
  plain.items = {{1, menu::kString, "Show Objects", 0, {}}, {2, menu::kString, "Delete", 0, {}}};
  with_default = plain;
  // The two menus differ in this flag alone, so a difference in their pictures comes from it.
  with_default.items[0].flags |= menu::kDefault;
  const Color ink = gfx::system_color(gfx::sys_color::MenuText) & 0xFFFFFF;
  Shown a = show(plain);
  Shown b = show(with_default);
  ASSERT_NE(a.pixels, nullptr);
  ASSERT_NE(b.pixels, nullptr);
  const Rect first{0, 0, b.pixels->width(), 19}, second{0, 19, b.pixels->width(), 38};
  // Multiplied before dividing, since 5 / 4 alone would be 1 in integers: 200 plain pixels call
  // for more than 250 bold ones.
  EXPECT_GT(count(*b.pixels, first, ink), count(*a.pixels, first, ink) * 5 / 4)
      << "bold strokes carry more ink";
  EXPECT_EQ(count(*b.pixels, second, ink), count(*a.pixels, second, ink))
      << "the other items stay as they were";
  EXPECT_GE(b.window.width(), a.window.width()) << "the bold text has room";
}

}  // namespace
}  // namespace plat::present::test
