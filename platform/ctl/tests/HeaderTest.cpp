// The header: item clicks, divider drags that the parent may refuse, hit tests by part, and the
// layout a report asks of it.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ctl/Header.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

// Drives a header control of three 80-pixel items through messages and injected mouse input, and
// checks its answers, what it tells its parent and the widths it ends with. The parent's handler
// sits in the middle: it logs the code and item of the header's notifications, keeps the latest
// tracked width, and answers 1 to the code held in refuse. Tests steer the outcome by setting
// refuse before a drag, and clear the log between steps so that a check does not see earlier
// notifications.
class HeaderTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    h = make("SysHeader32", hds::kButtons, {10, 10, 300, 30}, 60);
    header = dynamic_cast<Header*>(Control::from_handle(h));
    handler = [this](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
      if (message != ui::msg::kNotify) return std::nullopt;
      auto* n = reinterpret_cast<HeaderNotify*>(lparam);
      if (n->header.from != h) return std::nullopt;
      told.emplace_back(n->header.code, n->item);
      // The changed record is tested before its width is read, as it may be absent. Later track
      // notifications overwrite earlier ones, leaving the last width.
      if (n->header.code == hdn::kTrack && n->changed) tracked = n->changed->width;
      return refuse == n->header.code ? 1 : 0;
    };
    const char* names[] = {"Joint", "Max", "Min"};
    for (int i = 0; i < 3; ++i) {
      HeaderItem item;
      item.mask = hdi::kText | hdi::kWidth | hdi::kFormat;
      item.text = const_cast<char*>(names[i]);
      item.width = 80;
      item.format =
          (i == 0 ? hdf::kLeft : hdf::kRight) | hdf::kString | (i == 1 ? hdf::kSortUp : 0);
      ui::send_message(h, hdm::kInsertItem, static_cast<WParam>(i),
                       reinterpret_cast<LParam>(&item));
    }
  }

  Handle h = kNullHandle;
  Header* header = nullptr;
  std::vector<std::pair<uint32_t, int32_t>> told;
  uint32_t refuse = 0;
  int32_t tracked = -1;
};

TEST_F(HeaderTest, HitTestsTellItemsFromDividers) {
  struct Case {
    Point p;
    uint32_t flags;
    int32_t item;
  };
  // The dividers stand at 80, 160 and 240, and a few pixels on either side count: 77 and 81 both
  // hit divider 0. The control is 290 by 20, so x 270 is inside it but past the last item, and y
  // 30 is below it.
  const Case cases[] = {
      {{40, 10}, hht::kOnHeader, 0},  {{81, 10}, hht::kOnDivider, 0},
      {{77, 10}, hht::kOnDivider, 0}, {{120, 10}, hht::kOnHeader, 1},
      {{239, 5}, hht::kOnDivider, 2}, {{270, 10}, hht::kNowhere, -1},
      {{40, 30}, hht::kBelow, -1},
  };
  for (const Case& c : cases) {
    HeaderHitTest t;
    t.pt = c.p;
    EXPECT_EQ(ui::send_message(h, hdm::kHitTest, 0, reinterpret_cast<LParam>(&t)), c.item) << c.p.x;
    EXPECT_EQ(t.flags, c.flags) << c.p.x;
  }
  Rect r;
  ASSERT_EQ(ui::send_message(h, hdm::kGetItemRect, 1, reinterpret_cast<LParam>(&r)), 1);
  EXPECT_EQ(r, (Rect{80, 0, 160, 20}));
  char buffer[4];
  HeaderItem out;
  out.mask = hdi::kText | hdi::kWidth;
  out.text = buffer;
  out.text_max = sizeof buffer;
  ui::send_message(h, hdm::kGetItem, 0, reinterpret_cast<LParam>(&out));
  EXPECT_STREQ(buffer, "Joi") << "cut to the buffer, with its terminator";
  EXPECT_EQ(out.width, 80);
  // The layout takes the header's height off the top of the rectangle.
  Rect area{0, 0, 200, 100}, place;
  // The layout carries pointers, so the call writes the header's place and shrinks area itself.
  HeaderLayout layout{&area, &place};
  ui::send_message(h, hdm::kLayout, 0, reinterpret_cast<LParam>(&layout));
  EXPECT_EQ(place.top, 0);
  EXPECT_GT(place.bottom, 12);
  EXPECT_EQ(area.top, place.bottom);
}

TEST_F(HeaderTest, ClicksAndDividerDragsTellTheParent) {
  click(h, {120, 10});
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, int32_t>>{{hdn::kItemClick, 1}}));
  // Pressed on one item and let go outside it: no click.
  told.clear();
  clock().advance(1000);  // not a double click
  ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(h, {120, 10}),
                  ui::client_to_screen(h, {200, 10}));
  ui::pump_pending();
  EXPECT_TRUE(told.empty());

  // Dragging the first divider 30 pixels to the right widens the first item.
  clock().advance(1000);
  ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(h, {80, 10}),
                  ui::client_to_screen(h, {110, 10}));
  ui::pump_pending();
  EXPECT_EQ(header->width(0), 110);
  EXPECT_EQ(tracked, 110);
  // The start and the three closing notifications make four. Stopping here on fewer also keeps the
  // unsigned size() - 3 below from wrapping round.
  ASSERT_GE(told.size(), 4u);
  EXPECT_EQ(told.front(), (std::pair<uint32_t, int32_t>{hdn::kBeginTrack, 0}));
  std::vector<uint32_t> last;
  for (size_t i = told.size() - 3; i < told.size(); ++i) last.push_back(told[i].first);
  EXPECT_EQ(last, (std::vector<uint32_t>{hdn::kEndTrack, hdn::kItemChanging, hdn::kItemChanged}));

  // A refused change keeps the width; a refused start does not track at all.
  for (uint32_t code : {hdn::kItemChanging, hdn::kBeginTrack}) {
    refuse = code;
    told.clear();
    clock().advance(1000);
    // The divider is still at 110 in both rounds because neither refusal lets the width change;
    // accepted, this drag would end at 60.
    ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(h, {110, 10}),
                    ui::client_to_screen(h, {60, 10}));
    ui::pump_pending();
    EXPECT_EQ(header->width(0), 110);
    // A refused start must leave exactly one notification, and a refusal at the change must not.
    EXPECT_EQ(told.size() == 1, code == hdn::kBeginTrack);
  }
  write_png("header");
}

}  // namespace
}  // namespace plat::ctl::test
