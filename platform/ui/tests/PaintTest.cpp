// Painting into window surfaces: erasing with the class background, drawing clipped to the
// update region, children invalidated through parents, and the composed picture of a window.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/SystemColors.h"
#include "platform/testkit/TempDir.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/RectSet.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kGreen = rgb(0, 255, 0);

class PaintTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!find_class("Green Pane", nullptr)) {
      WindowClass c;
      c.name = "Green Pane";
      c.background = kGreen;
      register_class(c);
    }
  }
  Handle make_green(Handle parent, Rect r, uint32_t style) {
    WindowSpec window_spec;
    window_spec.class_name = "Green Pane";
    window_spec.style = style;
    window_spec.rect = r;
    window_spec.parent = parent;
    return create_window(std::move(window_spec));
  }
  // Paints the whole update area of every window in the colour its handler gives.
  void paint_with(Color c) {
    handler = [c](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
      if (m != msg::kPaint) return std::nullopt;
      PaintStruct ps = begin_paint(h);
      ps.dc->fill_rect(client_rect(h), gfx::Brush::solid(c));
      end_paint(h, ps);
      return 0;
    };
  }
};

TEST_F(PaintTest, EraseUsesTheClassBackgroundAndPaintingStaysInsideTheUpdateRegion) {
  Handle pane = make_green(kNullHandle, {0, 0, 100, 80}, ws::kPopup | ws::kVisible);
  pump_pending();
  auto surface = window_surface(pane);
  EXPECT_EQ(surface->pixel(50, 40), kGreen);
  // A window of the test class paints red wherever it is asked to, and nowhere else.
  Handle top = make_top({200, 0, 300, 100}, ws::kPopup | ws::kVisible);
  paint_with(kRed);
  pump_pending();
  Rect part{10, 10, 20, 20};
  paint_with(kBlue);
  invalidate_rect(top, &part, false);
  pump_pending();
  auto pixels = window_surface(top);
  EXPECT_EQ(pixels->pixel(10, 10), kBlue);
  EXPECT_EQ(pixels->pixel(19, 19), kBlue);
  EXPECT_EQ(pixels->pixel(20, 20), kRed);
  EXPECT_EQ(pixels->pixel(5, 5), kRed);
}

TEST_F(PaintTest, InvalidatingAParentReachesChildrenUnlessItClipsThem) {
  for (bool clip : {false, true}) {
    Handle top =
        make_top({0, 0, 300, 300}, ws::kPopup | ws::kVisible | (clip ? ws::kClipChildren : 0));
    Handle child = make_child(top, {50, 50, 150, 150});
    pump_pending();
    Rect r{40, 40, 60, 60};
    invalidate_rect(top, &r, false);
    Rect child_update;
    EXPECT_EQ(get_update_rect(child, &child_update, false), !clip);
    if (!clip) {
      EXPECT_EQ(child_update, (Rect{0, 0, 10, 10}));
    }
    destroy_window(top);
  }
}

TEST_F(PaintTest, RedrawWindowUpdatesNowAndValidates) {
  Handle top = make_top({0, 0, 200, 200}, ws::kPopup | ws::kVisible);
  Handle child = make_child(top, {0, 0, 50, 50});
  pump_pending();
  log.clear();
  Rect r{0, 0, 100, 100};
  redraw_window(top, &r, rdw::kInvalidate | rdw::kUpdateNow | rdw::kAllChildren);
  EXPECT_EQ(count(top, msg::kPaint), 1u);
  EXPECT_EQ(count(child, msg::kPaint), 1u);
  redraw_window(top, nullptr, rdw::kInvalidate | rdw::kErase);
  EXPECT_TRUE(get_update_rect(child, nullptr, false));
  redraw_window(top, nullptr, rdw::kValidate);
  EXPECT_FALSE(get_update_rect(top, nullptr, false));
  EXPECT_FALSE(get_update_rect(child, nullptr, false));
  EXPECT_EQ(pump_pending(), 0u);
}

TEST_F(PaintTest, GrowingAWindowRepaintsOnlyTheNewPartUnlessTheClassRedrawsAll) {
  Handle top = make_top({0, 0, 300, 300}, ws::kPopup | ws::kVisible);
  Handle child = make_child(top, {0, 0, 50, 50});
  pump_pending();
  move_window(child, {0, 0, 80, 50});
  RectSet expected(Rect{50, 0, 80, 50});
  EXPECT_EQ(update_region(child), expected);
  validate_rect(child, nullptr);
  move_window(child, {0, 0, 40, 50});  // shrinking exposes nothing in the child
  EXPECT_TRUE(update_region(child).is_empty());
  EXPECT_EQ(update_region(top), RectSet(Rect{40, 0, 80, 50}));
}

TEST_F(PaintTest, ComposedPictureShowsFrameClientAndChildrenClippedToTheParent) {
  Handle top = make_top({100, 100, 300, 250}, ws::kOverlappedWindow | ws::kVisible);
  Handle child =
      make_green(top, {150, 10, 250, 60}, ws::kChild | ws::kVisible);  // runs past the right edge
  paint_with(kRed);
  pump_pending();
  auto picture = compose_window(top);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (Size{200, 150}));
  Point client = client_to_screen(top, Point{0, 0}) - Point{100, 100};
  EXPECT_EQ(client, (Point{4, 23}));
  EXPECT_EQ(picture->pixel(client.x + 5, client.y + 5), kRed);
  EXPECT_EQ(picture->pixel(client.x + 160, client.y + 20), kGreen);
  EXPECT_EQ(picture->pixel(50, 10), gfx::system_color(gfx::sys_color::ActiveCaption));
  EXPECT_EQ(picture->pixel(1, 100), gfx::system_color(gfx::sys_color::ActiveBorder));
  // The child's part beyond the parent's client area is cut off: the frame shows there.
  EXPECT_EQ(picture->pixel(197, client.y + 20), gfx::system_color(gfx::sys_color::ActiveBorder));

  testkit::TempDir dir;
  std::string path = dir.path() + "/frame.png";
  ASSERT_TRUE(write_window_png(top, path));
  auto back = gfx::load_png(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->same_pixels(*picture));
  (void)child;
}

TEST_F(PaintTest, ClientDcDrawsOutsidePaintingWithinTheClientArea) {
  Handle top = make_top({0, 0, 50, 50}, ws::kPopup | ws::kVisible);
  pump_pending();
  auto dc = client_dc(top);
  ASSERT_TRUE(dc);
  dc->fill_rect({-10, -10, 100, 100}, gfx::Brush::solid(kBlue));
  EXPECT_EQ(window_surface(top)->pixel(49, 49), kBlue);
  EXPECT_EQ(window_surface(top)->size(), (Size{50, 50}));
}

TEST_F(PaintTest, AHugeWindowKeepsItsPixelsBounded) {
  Handle top = make_top({0, 0, 2000000, 60}, ws::kPopup | ws::kVisible);
  paint_with(kBlue);
  pump_pending();
  auto surface = window_surface(top);
  EXPECT_EQ(surface->size(), (Size{8192, 60}));
  EXPECT_EQ(surface->pixel(8191, 59), kBlue);
  EXPECT_EQ(compose_window(top)->size(), (Size{8192, 60}));
}

TEST(RectSetTest, AddingCountsEveryPixelOnce) {
  RectSet s;
  s.add({0, 0, 10, 10});
  s.add({5, 5, 15, 15});
  s.add({2, 2, 4, 4});
  s.add(Rect{});
  EXPECT_EQ(s.area(), 100 + 100 - 25);
  EXPECT_EQ(s.bounding_rect(), (Rect{0, 0, 15, 15}));
  EXPECT_TRUE(s.contains({14, 14}));
  EXPECT_FALSE(s.contains({14, 2}));
  s.subtract({0, 0, 15, 8});
  EXPECT_EQ(s.area(), 5 * 2 + 10 * 7);
  s.intersect({0, 0, 6, 100});
  EXPECT_EQ(s.area(), 5 * 2 + 1 * 2 + 1 * 5);
  RectSet same;
  same.add({0, 8, 6, 10});
  same.add({5, 10, 6, 15});
  EXPECT_EQ(s, same);
  EXPECT_FALSE(s == RectSet(Rect{0, 8, 6, 10}));
}

// What is painted at once while the thread is busy reaches the desktop at once; a window with
// nothing to paint presents nothing.
TEST_F(PaintTest, PaintingAtOnceAsksTheDisplayToPresentAtOnce) {
  struct CountingLink : DisplayLink {
    bool pump() override { return false; }
    void wait(uint32_t) override {}
    void wake() override {}
    void present_now() override { ++presented; }
    int presented = 0;
  } link;
  Handle top = make_top();
  Handle child = make_green(top, {10, 10, 60, 60}, ws::kChild | ws::kVisible);
  pump_pending();
  set_display_link(&link);
  update_window(top);
  EXPECT_EQ(link.presented, 0) << "nothing to paint";
  invalidate_rect(top, nullptr, true);
  update_window(top);
  EXPECT_EQ(link.presented, 1);
  invalidate_rect(child, nullptr, true);
  redraw_window(top, nullptr, rdw::kUpdateNow | rdw::kAllChildren);
  EXPECT_GE(link.presented, 2);
  EXPECT_TRUE(update_region(child).is_empty());
  set_display_link(nullptr);
}

// A window that asks to be painted again at every paint (a report playing) keeps the loop busy
// for ever; a key from the desktop still comes in before the next paint.
TEST_F(PaintTest, TheDesktopsInputComesInWhileTheLoopIsBusyPainting) {
  struct KeyLink : DisplayLink {
    bool pump() override {
      ++asked;
      if (asked != 1) return false;
      inject_key_down(0x26);
      return true;
    }
    void wait(uint32_t) override {}
    void wake() override {}
    int asked = 0;
  } link;
  Handle top = make_top();
  set_focus(top);
  pump_pending();
  int paints = 0;
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    PaintStruct ps = begin_paint(h);
    end_paint(h, ps);
    ++paints;
    invalidate_rect(h, nullptr, false);
    return 0;
  };
  invalidate_rect(top, nullptr, false);
  set_display_link(&link);
  log.clear();
  bool keyed = false;
  for (int i = 0; i < 50 && !keyed; ++i) {
    Message m;
    ASSERT_EQ(get_message(m), 1);
    keyed = m.message == msg::kKeyDown;
    dispatch_message(m);
  }
  set_display_link(nullptr);
  handler = nullptr;
  EXPECT_TRUE(keyed) << "the key never came in; paints: " << paints;
  EXPECT_GE(link.asked, 1);
  validate_rect(top, nullptr);
}

}  // namespace
}  // namespace plat::ui::test
