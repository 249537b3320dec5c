// The scroll bars of windows with the scroll-bar styles: their state, their place in the frame,
// the notifications a click on them sends, going away when there is nothing to scroll, and
// their picture.

#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/WindowScroll.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

using WindowScrollTest = UiTest;

// Range, page and position go in together, so the position is fitted to the new range and page and
// not to the old ones. The minimum keeps ScrollInfo's default.
void set_vertical(Handle h, int32_t max, uint32_t page, int32_t pos) {
  ScrollInfo info;
  info.mask = sif::kRange | sif::kPage | sif::kPos;
  info.max = max;
  info.page = page;
  info.pos = pos;
  set_scroll_info(h, sb::kVert, info);
}

TEST_F(WindowScrollTest, InfoIsKeptWithinRangeAndReadBack) {
  Handle h = make_top({100, 100, 500, 400},
                      ws::kOverlappedWindow | ws::kVisible | ws::kVScroll | ws::kHScroll);
  ScrollInfo info;
  info.mask = sif::kRange | sif::kPage | sif::kPos;
  info.min = 0;
  info.max = 99;
  info.page = 20;
  info.pos = 95;
  // The highest position is max - page + 1 = 99 - 20 + 1 = 80, so the 95 asked for becomes 80.
  EXPECT_EQ(set_scroll_info(h, sb::kVert, info), 80) << "the last page ends at the range's end";
  ScrollInfo got;
  got.mask = sif::kAll;
  ASSERT_TRUE(get_scroll_info(h, sb::kVert, got));
  EXPECT_EQ(got.max, 99);
  EXPECT_EQ(got.page, 20u);
  EXPECT_EQ(got.pos, 80);
  // The call returns the position held before, 80, while the -5 is raised to the minimum of 0.
  EXPECT_EQ(set_scroll_pos(h, sb::kVert, -5), 80);
  EXPECT_EQ(scroll_pos(h, sb::kVert), 0);
  // No position is given for this bar, so it is lifted to the new minimum, 10, as checked below.
  ASSERT_TRUE(set_scroll_range(h, sb::kHorz, 10, 500));
  int32_t lo = 0, hi = 0;
  ASSERT_TRUE(scroll_range(h, sb::kHorz, lo, hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 500);
  EXPECT_EQ(scroll_pos(h, sb::kHorz), 10);
  EXPECT_FALSE(get_scroll_info(h, 7, got)) << "no such bar";
  EXPECT_FALSE(get_scroll_info(kNullHandle, sb::kVert, got));

  // The bars lie beside the client area, leaving it their room.
  Rect client = client_rect(h);
  // Each bar is as long as the client area beside it, so the corner where the two would meet
  // belongs to neither.
  Rect v = scroll_bar_rect(h, sb::kVert);
  Rect hz = scroll_bar_rect(h, sb::kHorz);
  EXPECT_EQ(v.width(), ScrollBarLayout::kThickness);
  EXPECT_EQ(v.height(), client.height());
  EXPECT_EQ(hz.width(), client.width());
  EXPECT_EQ(hz.top, v.bottom);
}

TEST_F(WindowScrollTest, ABarWithNothingToScrollGoesAwayAndComesBack) {
  Handle h = make_top({100, 100, 500, 400}, ws::kOverlappedWindow | ws::kVisible | ws::kVScroll);
  int32_t with_bar = client_rect(h).width();
  ScrollInfo fits;
  fits.mask = sif::kRange | sif::kPage;
  fits.max = 9;
  fits.page = 10;
  set_scroll_info(h, sb::kVert, fits);
  // The style bit itself is dropped, and the client area gains the bar's thickness.
  EXPECT_EQ(window_style(h) & ws::kVScroll, 0u);
  EXPECT_EQ(client_rect(h).width(), with_bar + ScrollBarLayout::kThickness);
  EXPECT_TRUE(scroll_bar_rect(h, sb::kVert).is_empty());
  // Asked to stay, it stays (disabled).
  fits.mask |= sif::kDisableNoScroll;
  set_scroll_info(h, sb::kVert, fits);
  EXPECT_NE(window_style(h) & ws::kVScroll, 0u);
  ScrollInfo more;
  more.mask = sif::kRange;
  more.max = 200;
  // Hidden outright first, so that the bar's return can come only from the new range, which has
  // more lines than fit.
  show_scroll_bar(h, sb::kVert, false);
  set_scroll_info(h, sb::kVert, more);
  EXPECT_NE(window_style(h) & ws::kVScroll, 0u);
  EXPECT_EQ(client_rect(h).width(), with_bar);
}

TEST_F(WindowScrollTest, ClicksOnTheBarTellTheWindowTheScrollCode) {
  Handle h = make_top({100, 100, 500, 400}, ws::kOverlappedWindow | ws::kVisible | ws::kVScroll);
  set_vertical(h, 99, 10, 50);
  Rect bar = scroll_bar_rect(h, sb::kVert);
  Point origin = window_rect(h).top_left();
  // Bar rectangles count from the window's outer corner, so the window's place on the screen is
  // added to get a point to click.
  auto screen = [&](int32_t y_in_bar) { return origin + Point{bar.left + 8, bar.top + y_in_bar}; };
  struct Case {
    int32_t y;
    uint16_t code;
  };
  // A layout with the same rectangle and numbers as the window's own bar tells where the thumb
  // lies, so the click points below follow from it.
  ScrollBarLayout layout;
  layout.rect = bar;
  layout.range.max = 99;
  layout.range.page = 10;
  layout.range.pos = 50;
  layout.thumb_pos = 50;
  Rect thumb = layout.thumb_rect();
  // Three pixels from an end is inside an arrow; four pixels beyond the thumb is channel. The
  // thumb's coordinates have bar.top taken off because screen() adds it again.
  const Case cases[] = {
      {3, sb::kLineUp},
      {bar.height() - 3, sb::kLineDown},
      {thumb.top - bar.top - 4, sb::kPageUp},
      {thumb.bottom - bar.top + 4, sb::kPageDown},
      {(thumb.top + thumb.bottom) / 2 - bar.top, sb::kThumbPosition},  // let go where it was
  };
  for (const Case& c : cases) {
    log.clear();
    inject_click(MouseButton::Left, screen(c.y));
    pump_pending();
    std::vector<Recorded> told = messages_of(h, msg::kVScroll);
    ASSERT_EQ(told.size(), 2u) << "at " << c.y;  // the code, then kEndScroll
    EXPECT_EQ(low_word(told[0].wparam), c.code) << "at " << c.y;
    EXPECT_EQ(low_word(told[1].wparam), sb::kEndScroll);
  }
  // Dragging the thumb down tells the track positions, then where it was let go.
  log.clear();
  Point grab = screen((thumb.top + thumb.bottom) / 2 - bar.top);
  inject_mouse_down(MouseButton::Left, grab);
  // Pumped after each step, so the press has taken hold of the thumb before the move is handled.
  pump_pending();
  inject_mouse_move(grab + Point{0, 40});
  pump_pending();
  inject_mouse_up(MouseButton::Left, grab + Point{0, 40});
  pump_pending();
  std::vector<Recorded> dragged = messages_of(h, msg::kVScroll);
  // One move gives one track notice; letting go gives the final position and the end notice.
  ASSERT_EQ(dragged.size(), 3u);
  EXPECT_EQ(low_word(dragged[0].wparam), sb::kThumbTrack);
  // The scroll code travels in the low word of wparam and the position in the high word.
  int32_t track = static_cast<int32_t>(high_word(dragged[0].wparam));
  EXPECT_GT(track, 50);
  EXPECT_EQ(low_word(dragged[1].wparam), sb::kThumbPosition);
  EXPECT_EQ(static_cast<int32_t>(high_word(dragged[1].wparam)), track);
  EXPECT_EQ(low_word(dragged[2].wparam), sb::kEndScroll);
  EXPECT_EQ(scroll_pos(h, sb::kVert), 50) << "the window sets the position itself";
  // The drag held the mouse capture, and letting go must release it.
  EXPECT_EQ(capture_window(), kNullHandle);
  // A disabled arrow sends nothing.
  enable_scroll_bar(h, sb::kVert, esb::kDisableLtUp);
  log.clear();
  inject_click(MouseButton::Left, screen(3));
  pump_pending();
  EXPECT_TRUE(messages_of(h, msg::kVScroll).empty());
}

TEST_F(WindowScrollTest, ThePictureShowsArrowsAndThumbInTheFrame) {
  Handle h = make_top({100, 100, 400, 300}, ws::kOverlappedWindow | ws::kVisible | ws::kVScroll);
  // With 100 lines and a page of 25 the highest position is 99 - 25 + 1 = 75, which is used below
  // to push the thumb to the bottom.
  set_vertical(h, 99, 25, 0);
  // The picture includes the frame, so the bar's rectangle can index its pixels directly.
  auto picture = compose_window(h);
  ASSERT_TRUE(picture);
  Rect bar = scroll_bar_rect(h, sb::kVert);
  // The top byte is masked off on both sides, so only the colour parts are compared.
  Color face = gfx::system_color(gfx::sys_color::BtnFace) & 0xFFFFFF;
  Color channel = gfx::system_color(gfx::sys_color::ScrollBar) & 0xFFFFFF;
  int32_t x = (bar.left + bar.right) / 2;
  // The arrows are taken to be as long as the bar is wide; four pixels past that is just beyond
  // them.
  int32_t arrow = bar.width();
  // Just below the top arrow the thumb starts (position 0); near the bottom arrow lies channel.
  EXPECT_EQ(picture->pixel(x, bar.top + arrow + 4) & 0xFFFFFF, face);
  EXPECT_EQ(picture->pixel(x, bar.bottom - arrow - 4) & 0xFFFFFF, channel);
  set_scroll_pos(h, sb::kVert, 75);
  picture = compose_window(h);
  EXPECT_EQ(picture->pixel(x, bar.top + arrow + 4) & 0xFFFFFF, channel);
  EXPECT_EQ(picture->pixel(x, bar.bottom - arrow - 4) & 0xFFFFFF, face);
}

}  // namespace
}  // namespace plat::ui::test
