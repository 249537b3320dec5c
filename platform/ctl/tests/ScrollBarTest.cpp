// The scroll bar tells its parent what a person asks and leaves moving to the parent; lists
// scroll by their bar, the wheel and the selection.

#include <gtest/gtest.h>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListBox.h"
#include "platform/ctl/ScrollBar.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using ScrollBarTest = CtlTest;
using Told = std::pair<uint16_t, int32_t>;

TEST(ScrollRangeTest, PositionStaysWithinTheLastFullPage) {
  struct Case {
    int32_t min, max;
    uint32_t page;
    int32_t wanted, kept;
  };
  const Case cases[] = {
      {0, 99, 10, 95, 90},  // the last page starts at 90
      {0, 99, 0, 150, 99},  // without a page the maximum itself
      {0, 99, 10, -5, 0},
      {10, 20, 50, 15, 10},  // a page larger than the range: nothing to scroll
      {-20, 20, 1, -20, -20},
  };
  for (const Case& c : cases) {
    ScrollRange r;
    ScrollInfo info;
    info.mask = sif::kRange | sif::kPage | sif::kPos;
    info.min = c.min;
    info.max = c.max;
    info.page = c.page;
    info.pos = c.wanted;
    EXPECT_EQ(r.set(info), c.kept)
        << c.min << ".." << c.max << " page " << c.page << " at " << c.wanted;
  }
  ScrollRange r;
  r.max = 99;
  r.page = 10;
  r.pos = 40;
  EXPECT_EQ(r.target(sb::kPageDown, 1, 0), 50);
  EXPECT_EQ(r.target(sb::kLineUp, 1, 0), 39);
  EXPECT_EQ(r.target(sb::kBottom, 1, 0), 90);
  EXPECT_EQ(r.target(sb::kThumbTrack, 1, 1000), 90);
}

TEST_F(ScrollBarTest, ArrowsChannelAndThumbTellTheParentWhichMovesIt) {
  std::vector<Told> told;
  handler = [&](uint32_t message, WParam wparam, LParam) -> std::optional<LResult> {
    if (message == ui::msg::kVScroll)
      told.emplace_back(ui::low_word(wparam), static_cast<int16_t>(ui::high_word(wparam)));
    return std::nullopt;
  };
  Handle h = make("ScrollBar", sbs::kVert, {10, 10, 27, 210});
  auto* bar = dynamic_cast<ScrollBar*>(Control::from_handle(h));
  ASSERT_NE(bar, nullptr);
  ScrollInfo info;
  info.mask = sif::kAll;
  info.max = 99;
  info.page = 10;
  info.pos = 40;
  ui::send_message(h, sbm::kSetScrollInfo, 1, reinterpret_cast<LParam>(&info));
  EXPECT_EQ(ui::send_message(h, sbm::kGetPos, 0, 0), 40);

  // Each part of the bar, by what a hit test says is there.
  Rect t = bar->thumb_rect();
  EXPECT_EQ(bar->hit_test({8, 3}), ScrollPart::LineUp);
  EXPECT_EQ(bar->hit_test({8, 196}), ScrollPart::LineDown);
  EXPECT_EQ(bar->hit_test({8, t.top - 2}), ScrollPart::PageUp);
  EXPECT_EQ(bar->hit_test({8, t.bottom + 2}), ScrollPart::PageDown);
  EXPECT_EQ(bar->hit_test({8, (t.top + t.bottom) / 2}), ScrollPart::Thumb);
  EXPECT_EQ(t.height(), (200 - 2 * 17) * 10 / 100) << "the thumb shows the page's share";

  click(h, {8, 3});
  click(h, {8, t.bottom + 2});
  EXPECT_EQ(told,
            (std::vector<Told>{
                {sb::kLineUp, 0}, {sb::kEndScroll, 0}, {sb::kPageDown, 0}, {sb::kEndScroll, 0}}));
  EXPECT_EQ(bar->position(), 40) << "the parent moves the bar, not the bar itself";

  // Held, an arrow repeats after a pause, and stops when let go.
  told.clear();
  Point arrow = ui::client_to_screen(h, {8, 196});
  ui::inject_mouse_down(ui::MouseButton::Left, arrow);
  ui::pump_pending();
  clock().advance(399);
  ui::pump_pending();
  EXPECT_EQ(told.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    clock().advance(i == 0 ? 1 : 50);
    ui::pump_pending();
  }
  ui::inject_mouse_up(ui::MouseButton::Left, arrow);
  ui::pump_pending();
  clock().advance(500);
  ui::pump_pending();
  EXPECT_EQ(told, (std::vector<Told>{{sb::kLineDown, 0},
                                     {sb::kLineDown, 0},
                                     {sb::kLineDown, 0},
                                     {sb::kLineDown, 0},
                                     {sb::kEndScroll, 0}}));

  // A thumb drag tracks, then gives the final position.
  told.clear();
  t = bar->thumb_rect();
  Point from = ui::client_to_screen(h, {8, t.top + 2});
  Point to = ui::client_to_screen(h, {8, 200 - 17 - t.height() + 2});
  ui::inject_drag(ui::MouseButton::Left, from, to);
  ui::pump_pending();
  ASSERT_GE(told.size(), 3u);
  EXPECT_EQ(told.front().first, sb::kThumbTrack);
  EXPECT_EQ(told[told.size() - 2], (Told{sb::kThumbPosition, 90}));
  EXPECT_EQ(told.back().first, sb::kEndScroll);

  // Nothing to scroll: the channel does nothing and the thumb is gone.
  info.mask = sif::kPage;
  info.page = 100;
  ui::send_message(h, sbm::kSetScrollInfo, 1, reinterpret_cast<LParam>(&info));
  EXPECT_TRUE(bar->thumb_rect().is_empty());
  told.clear();
  click(h, {8, 100});
  EXPECT_TRUE(told.empty());
}

TEST_F(ScrollBarTest, ListBoxScrollsByItsBarTheWheelAndTheSelection) {
  Handle list = make("ListBox", lbs::kNotify, {10, 10, 150, 90});  // five items of 16 pixels
  auto* box = dynamic_cast<ListBox*>(Control::from_handle(list));
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  for (int i = 0; i < 4; ++i)
    ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(names[i]));
  settle();
  EXPECT_FALSE(box->scroller().bar_shown()) << "four items fit";
  EXPECT_EQ(box->item_rect(0).right, 140);
  for (int i = 4; i < 12; ++i)
    ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(names[i]));
  settle();
  ASSERT_TRUE(box->scroller().bar_shown());
  EXPECT_EQ(box->item_rect(0).right, 140 - ScrollBar::kThickness)
      << "the items leave room for the bar";

  // The bar's down arrow scrolls one item.
  Handle bar = box->scroller().bar();
  Rect b = ui::window_rect_in_parent(bar);
  click(list, {b.left + 8, b.bottom - 3});
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 1);
  EXPECT_EQ(ui::send_message(bar, sbm::kGetPos, 0, 0), 1);
  // The wheel: three items a notch, toward the end when turned toward the person.
  ui::set_focus(list);
  ui::inject_mouse_wheel(ui::client_to_screen(list, {20, 20}), -120);
  ui::pump_pending();
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 4);
  ui::inject_mouse_wheel(ui::client_to_screen(list, {20, 20}), -240);
  ui::pump_pending();
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 7) << "the last page stays full";
  // Selecting an item out of view brings it into view.
  ui::send_message(list, lb::kSetCurSel, 1, 0);
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 1);
  key(ui::vk::kEnd);
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 7);
  EXPECT_EQ(box->item_from_point({20, 4 * 16 + 2}), 11);
  write_png("listbox-scrolled");
  // A top index past the last page is kept to it.
  ui::send_message(list, lb::kSetTopIndex, 10, 0);
  EXPECT_EQ(ui::send_message(list, lb::kGetTopIndex, 0, 0), 7);
  // Emptied, the bar goes.
  ui::send_message(list, lb::kResetContent, 0, 0);
  EXPECT_FALSE(box->scroller().bar_shown());
}

}  // namespace
}  // namespace plat::ctl::test
