// Where windows stand on the display's screen: menus placed as desktops place them near its edges,
// and a window that covers the whole screen (full screen) shown as the screen itself.

#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "platform/present/PopupMenuWindow.h"
#include "platform/present/Presenter.h"

namespace plat::present::test {
namespace {

TEST(MenuPlacement, MenusFlipAtTheEdgesAndShiftInsideTheScreen) {
  const Rect screen{0, 0, 1600, 1000};
  const Size menu{200, 300};
  struct Case {
    const char* what;
    Point anchor;
    int32_t flip_right, flip_bottom;
    Point placed;
  };
  const Case cases[] = {
      {"room enough: at the anchor", {100, 100}, 100, 100, {100, 100}},
      {"near the right edge: flips to the anchor's left", {1500, 100}, 1500, 100, {1300, 100}},
      {"a sub-menu near the right edge: to the left of its menu",
       {1550, 100},
       1400,
       120,
       {1200, 100}},
      {"near the bottom: flips above", {100, 900}, 100, 900, {100, 600}},
      {"a sub-menu near the bottom: level with its item's bottom",
       {100, 900},
       100,
       919,
       {100, 619}},
      {"the corner: both", {1590, 990}, 1590, 990, {1390, 690}},
      {"a flip that would leave the screen: shifted", {1500, 100}, 150, 100, {1400, 100}},
      {"above would leave the top: shifted up from the bottom", {100, 800}, 100, 200, {100, 700}},
      {"left of the screen: kept on it", {-50, -20}, -50, -20, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_menu(c.anchor, menu, screen, c.flip_right, c.flip_bottom),
              Rect::from_origin(c.placed, menu))
        << c.what;
  }
  // Larger than the screen: its top-left corner stays on it.
  EXPECT_EQ(place_menu({500, 500}, {2000, 1200}, screen, 500, 500).top_left(), (Point{0, 0}));
}

TEST(FullScreenPlacement, AWindowCoveringTheScreenShowsAsTheScreen) {
  const Rect screen{0, 0, 1600, 1000};
  EXPECT_EQ(desktop_place({-3, -3, 1603, 1003}, screen), screen);
  EXPECT_EQ(desktop_place({0, 0, 1600, 1000}, screen), screen);
  EXPECT_EQ(desktop_place({10, 10, 800, 600}, screen), (Rect{10, 10, 800, 600}));
  EXPECT_EQ(desktop_place({-3, -3, 1000, 1003}, screen), (Rect{-3, -3, 1000, 1003}));

  // The part shown is the screen's part of the window's picture.
  auto picture = gfx::Bitmap::create_filled({1606, 1006}, 0x00112233);
  picture->set_pixel(3, 3, 0x000000FF);        // the screen's top-left pixel
  picture->set_pixel(1602, 1002, 0x0000FF00);  // its bottom-right one
  auto part = picture_part(*picture, Rect{3, 3, 1603, 1003});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->size(), (Size{1600, 1000}));
  EXPECT_EQ(part->pixel(0, 0), 0x000000FFu);
  EXPECT_EQ(part->pixel(1599, 999), 0x0000FF00u);
  EXPECT_EQ(part->pixel(500, 500), 0x00112233u);
}

}  // namespace
}  // namespace plat::present::test
