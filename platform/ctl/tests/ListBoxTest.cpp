// List boxes: sorted and unsorted adding, finding, item data, selection by mouse and keys with
// their notifications, and owner-drawn items measured and drawn by the parent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListBox.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using ListBoxTest = CtlTest;

LResult add_list_item(Handle list, const char* text) {
  return ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(text));
}

// Asks for the length first and makes room for one more byte, the terminator. Returning through
// c_str() drops that extra byte: "hop" is fetched into four characters and comes back as three.
// The index must name an existing item.
std::string item_text(Handle list, int i) {
  std::string s(
      static_cast<size_t>(ui::send_message(list, lb::kGetTextLen, static_cast<WParam>(i), 0)) + 1,
      '\0');
  ui::send_message(list, lb::kGetText, static_cast<WParam>(i), reinterpret_cast<LParam>(s.data()));
  return s.c_str();
}

// The columns of the first row that hold dark text, left to right, past the left edge.
std::vector<int32_t> inked_columns(Handle list, int32_t right) {
  auto surface = ui::window_surface(list);
  std::vector<int32_t> inked;
  for (int32_t x = 2; x < right; ++x) {
    for (int32_t y = 1; y < 15; ++y) {
      // The mask drops the top byte and the rest is compared as one number. For greys this splits
      // at the middle: 0x7F7F7F counts as ink and 0x808080 does not.
      if ((surface->pixel(x, y) & 0xFFFFFF) < 0x808080) {
        inked.push_back(x);
        break;
      }
    }
  }
  return inked;
}

// A list with tab stops leads each tab's text to the next stop (given in dialog units, or every
// 32 of them); one without draws its text as it is.
TEST_F(ListBoxTest, TabsLeadToTheListsTabStops) {
  Handle tabbed = make("ListBox", lbs::kUseTabStops, {10, 10, 400, 60}, 101);
  Handle plain = make("ListBox", 0, {10, 70, 400, 120}, 102);
  add_list_item(tabbed, "i\ti\ti");
  add_list_item(plain, "i\ti\ti");
  const int32_t stops[] = {40, 120};
  EXPECT_EQ(ui::send_message(tabbed, lb::kSetTabStops, 2, reinterpret_cast<LParam>(stops)), 1);
  // Without the tab stop style the list refuses the stops, which makes it the control case for the
  // drawing below.
  EXPECT_EQ(ui::send_message(plain, lb::kSetTabStops, 2, reinterpret_cast<LParam>(stops)), 0);
  write_png("list-box-tabs");
  // A dialog unit across is about a quarter of an average letter: 40 units lie past 50 pixels.
  const std::vector<int32_t> tabbed_ink = inked_columns(tabbed, 390);
  ASSERT_FALSE(tabbed_ink.empty());
  EXPECT_LT(tabbed_ink.front(), 10);
  std::vector<int32_t> starts = {tabbed_ink.front()};
  // Ink columns more than 8 apart belong to different letters; smaller gaps fall within one
  // letter. With ink at 4, 5 and 60, the starts would be 4 and 60.
  for (size_t i = 1; i < tabbed_ink.size(); ++i)
    if (tabbed_ink[i] > tabbed_ink[i - 1] + 8) starts.push_back(tabbed_ink[i]);
  ASSERT_EQ(starts.size(), 3u) << "three letters, apart";
  EXPECT_GT(starts[1], 50);
  // The first gap spans 40 units and the second 120 - 40 = 80, so the second is twice the first
  // whatever a unit measures in pixels. Two pixels are allowed for rounding.
  EXPECT_NEAR(starts[2] - starts[1], 2 * (starts[1] - starts[0]), 2) << "stops at 40 and 120";
  EXPECT_LT(inked_columns(plain, 390).back(), 50) << "no stops: the text as it is";
}

// A list made with a vertical scroll style that holds more rows than it shows has one bar, its
// own, at its right edge: the frame keeps no room for a second one beside it.
TEST_F(ListBoxTest, AnOverflowingListShowsOneScrollBar) {
  Handle list = make("ListBox", ui::ws::kVScroll | ui::ws::kBorder, {10, 10, 210, 110});
  for (int i = 0; i < 30; ++i) add_list_item(list, ("Trial " + std::to_string(i)).c_str());
  settle();
  write_png("list-box-one-bar");
  const Rect window = ui::window_rect(list);
  const Rect client = ui::client_rect(list);
  // The 2 pixels are the border, one on each side. A frame bar would narrow the client further,
  // while the list's own bar is a child window lying inside the client area.
  EXPECT_EQ(client.width(), window.width() - 2) << "no room kept beside the list's own bar";
  int32_t bars = 0;
  for (Handle child : ui::children_of(list)) bars += ui::is_window_visible(child) ? 1 : 0;
  EXPECT_EQ(bars, 1);
}

TEST_F(ListBoxTest, SortedListKeepsOrderWithoutRegardToCase) {
  Handle list = make("ListBox", lbs::kSort | lbs::kNotify, {10, 10, 150, 120});
  // Comparing bytes would put "Run" first, as capitals come before small letters in ASCII; the
  // expected order has it between "jump" and "walk".
  for (const char* t : {"walk", "Run", "hop", "jump"}) add_list_item(list, t);
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) got.push_back(item_text(list, i));
  EXPECT_EQ(got, (std::vector<std::string>{"hop", "jump", "Run", "walk"}));
  // Starting after -1 searches from the first item. "ru" is a prefix of "Run" at index 2, which is
  // enough here but not for the exact search below.
  EXPECT_EQ(ui::send_message(list, lb::kFindString, static_cast<WParam>(-1),
                             reinterpret_cast<LParam>("ru")),
            2);
  EXPECT_EQ(ui::send_message(list, lb::kFindStringExact, static_cast<WParam>(-1),
                             reinterpret_cast<LParam>("ru")),
            kLbErr);
  EXPECT_EQ(ui::send_message(list, lb::kGetText, 9, 0), kLbErr);
  EXPECT_EQ(ui::send_message(list, lb::kDeleteString, 9, 0), kLbErr);
}

TEST_F(ListBoxTest, UserSelectionNotifiesMessageSelectionDoesNot) {
  Handle list = make("ListBox", lbs::kNotify, {10, 10, 150, 120}, 4);
  for (const char* t : {"a", "b", "c"}) add_list_item(list, t);
  ui::send_message(list, lb::kSetItemData, 1, 77);
  ui::send_message(list, lb::kSetCurSel, 0, 0);
  EXPECT_TRUE(codes_from(4).empty());
  Rect r;
  ui::send_message(list, lb::kGetItemRect, 1, reinterpret_cast<LParam>(&r));
  click(list, {r.left + 5, r.top + 3});
  EXPECT_EQ(ui::send_message(list, lb::kGetCurSel, 0, 0), 1);
  EXPECT_EQ(ui::send_message(list, lb::kGetItemData, 1, 0), 77);
  // The first press moves from 1 to 2. With the click's move from 0 to 1 that makes the two
  // selection changes counted below; the second press adds none.
  key(ui::vk::kDown);
  key(ui::vk::kDown);  // already at the end: nothing changes
  EXPECT_EQ(ui::send_message(list, lb::kGetCurSel, 0, 0), 2);
  std::vector<uint32_t> codes = codes_from(4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), lbn::kSelChange), 2);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesItems) {
  Handle list = make("ListBox", lbs::kMultipleSel, {10, 10, 150, 120});
  for (const char* t : {"a", "b", "c"}) add_list_item(list, t);
  auto* lb_object = dynamic_cast<ListBox*>(Control::from_handle(list));
  // Clicking 0, 2 and 0 again turns item 0 on and off and leaves item 2 as the one selected.
  for (int i : {0, 2, 0}) {
    Rect r = lb_object->item_rect(i);
    click(list, {r.left + 3, r.top + 3});
  }
  EXPECT_EQ(ui::send_message(list, lb::kGetSelCount, 0, 0), 1);
  EXPECT_EQ(ui::send_message(list, lb::kGetSel, 2, 0), 1);
  EXPECT_EQ(ui::send_message(list, lb::kSetCurSel, 0, 0), kLbErr);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnWithTheirData) {
  std::vector<uintptr_t> drawn;
  int measured = 0;
  // Set before the list is made, so that a measure request is answered even if it comes during
  // creation.
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message == msg::kMeasureItem) {
      ++measured;
      reinterpret_cast<MeasureItemRequest*>(lparam)->item_height = 20;
      return 1;
    }
    if (message == msg::kDrawItem) {
      auto* req = reinterpret_cast<DrawItemRequest*>(lparam);
      req->dc->fill_solid_rect(req->item_rect, static_cast<Color>(req->item_data));
      drawn.push_back(req->item_data);
      return 1;
    }
    if (message == msg::kCompareItem) {
      auto* req = reinterpret_cast<CompareItemRequest*>(lparam);
      // Orders by value: 0x000080 against 0x0000FF gives -1, so the smaller colour comes first.
      return req->item_data1 < req->item_data2 ? -1 : req->item_data1 > req->item_data2 ? 1 : 0;
    }
    return std::nullopt;
  };
  Handle list = make("ListBox", lbs::kOwnerDrawFixed | lbs::kSort, {10, 10, 150, 120});
  // Without the strings style the list takes lparam as the item's data, here a colour, and not as
  // the address of a text.
  for (LParam colour : {0x0000FF, 0x00FF00, 0x000080})
    ui::send_message(list, lb::kAddString, 0, colour);
  settle();
  EXPECT_EQ(measured, 1) << "a fixed height is asked for once";
  EXPECT_EQ(ui::send_message(list, lb::kGetItemHeight, 0, 0), 20);
  // Three rows of 20 pixels fit in the 110-pixel list, so each is painted. Equality also requires
  // that none is painted twice before this point.
  EXPECT_EQ(drawn, (std::vector<uintptr_t>{0x000080, 0x0000FF, 0x00FF00})) << "sorted by the owner";
  EXPECT_EQ(ui::send_message(list, lb::kFindStringExact, static_cast<WParam>(-1), 0x00FF00), 2)
      << "a list without strings finds by data";
  EXPECT_EQ(ui::send_message(list, lb::kFindString, static_cast<WParam>(-1), 0x123456), kLbErr);
}

}  // namespace
}  // namespace plat::ctl::test
