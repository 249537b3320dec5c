// The status bar: parts by their right edges, texts with their kinds, simple mode, owner-drawn
// parts, clicks by part, and its place along the parent's bottom.

#include <gtest/gtest.h>

#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/StatusBar.h"
#include "platform/ctl/ToolTip.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using StatusBarTest = CtlTest;

TEST_F(StatusBarTest, KeepsToTheParentsBottomAndSplitsIntoParts) {
  // The 10 by 10 rectangle is not kept: the bar takes the parent's full width and its own height.
  Handle h = make("msctls_statusbar32", sbars::kSizeGrip, {0, 0, 10, 10}, 70);
  auto* bar = dynamic_cast<StatusBar*>(Control::from_handle(h));
  Rect pc = ui::client_rect(parent);
  Rect placed = ui::window_rect_in_parent(h);
  EXPECT_EQ(placed.bottom, pc.bottom);
  EXPECT_EQ(placed.width(), pc.width());
  EXPECT_EQ(placed.height(), bar->bar_height());
  // Sized again by its parent's layout code, it goes back to the bottom.
  ui::move_window(h, {0, 0, 100, 10});
  EXPECT_EQ(ui::window_rect_in_parent(h), placed);

  const int32_t edges[] = {150, 220, -1};
  ASSERT_EQ(ui::send_message(h, sbmsg::kSetParts, 3, reinterpret_cast<LParam>(edges)), 1);
  ui::send_message(h, sbmsg::kSetText, 0, reinterpret_cast<LParam>("Ready"));
  // The kind is or'ed onto the part's index in the same WParam. One leading tab centres the text,
  // two align it right.
  ui::send_message(h, sbmsg::kSetText, 1 | sbt::kPopOut, reinterpret_cast<LParam>("\t12.5 s"));
  ui::send_message(h, sbmsg::kSetText, 2 | sbt::kNoBorders, reinterpret_cast<LParam>("\t\tNUM"));
  // The length counts the tab: 1 + 6 for "12.5 s" is 7, in the low word. The high word gives the
  // kind.
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetTextLength, 1, 0), ui::make_lparam(7, sbt::kPopOut));
  // kGetText is told no size, so the buffer must have room for the whole text and its null:
  // "Ready" needs 6 of the 16.
  char buffer[16];
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetText, 0, reinterpret_cast<LParam>(buffer)),
            ui::make_lparam(5, 0));
  EXPECT_STREQ(buffer, "Ready");
  int32_t got[2] = {};
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetParts, 2, reinterpret_cast<LParam>(got)), 3)
      << "all parts counted";
  EXPECT_EQ(got[1], 220);
  Rect r;
  ASSERT_EQ(ui::send_message(h, sbmsg::kGetRect, 1, reinterpret_cast<LParam>(&r)), 1);
  // The second part starts 2 pixels after the first one's edge at 150, while its right side is the
  // edge itself.
  EXPECT_EQ(r.left, 152);
  EXPECT_EQ(r.right, 220);
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetRect, 3, reinterpret_cast<LParam>(&r)), 0);
  EXPECT_LE(bar->part_rect(2).right, pc.right - 15) << "the last part leaves the grip its room";
  // The refusal leaves the three parts in place: the click below still lands in part 1.
  EXPECT_EQ(ui::send_message(h, sbmsg::kSetParts, 0, reinterpret_cast<LParam>(edges)), 0)
      << "no parts is refused";
  write_png("statusbar");

  // Clicks name the part.
  std::vector<std::pair<uint32_t, intptr_t>> told;
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != ui::msg::kNotify) return std::nullopt;
    auto* n = reinterpret_cast<MouseNotify*>(lparam);
    told.emplace_back(n->header.code, static_cast<intptr_t>(n->item_spec));
    return 0;
  };
  // x 180 lies in part 1, which runs from 152 to 220. The whole vector is compared, so a second
  // notification for the one click would fail the test.
  click(h, {180, 8});
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, intptr_t>>{{nm::kClick, 1}}));

  // Simple mode shows its own text over the parts, which keep theirs.
  ui::send_message(h, sbmsg::kSimple, 1, 0);
  // kSbSimpleId stands where a part's index would and names the text of simple mode, so part 0
  // keeps "Ready".
  ui::send_message(h, sbmsg::kSetText, kSbSimpleId, reinterpret_cast<LParam>("Loading walk.c3d"));
  EXPECT_EQ(ui::send_message(h, sbmsg::kIsSimple, 0, 0), 1);
  EXPECT_EQ(bar->text(static_cast<int32_t>(kSbSimpleId)), "Loading walk.c3d");
  EXPECT_EQ(bar->text(0), "Ready");
  write_png("statusbar-simple");
}

TEST_F(StatusBarTest, OwnerDrawnPartIsDrawnByTheParent) {
  Handle h = make("msctls_statusbar32", 0, {0, 0, 10, 10}, 71);
  const int32_t edges[] = {100, -1};
  ui::send_message(h, sbmsg::kSetParts, 2, reinterpret_cast<LParam>(edges));
  std::vector<std::pair<uint32_t, uintptr_t>> drawn;
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != msg::kDrawItem) return std::nullopt;
    auto* d = reinterpret_cast<DrawItemRequest*>(lparam);
    drawn.emplace_back(d->item_id, d->item_data);
    d->dc->fill_solid_rect(d->item_rect, 0x0000FF00);
    return 1;
  };
  // With kOwnerDraw the LParam is a plain value, not a pointer to text. The 42 comes back in
  // `item_data` and from kGetText.
  ui::send_message(h, sbmsg::kSetText, 1 | sbt::kOwnerDraw, 42);
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetText, 1, 0), 42)
      << "an owner-drawn part gives back its value";
  settle();
  EXPECT_EQ(drawn, (std::vector<std::pair<uint32_t, uintptr_t>>{{1, 42}}));
}

TEST_F(StatusBarTest, PartsShowIconsAndTheirTipsWhenTheMouseRests) {
  Handle h = make("msctls_statusbar32", sbars::kToolTips, {0, 0, 10, 10}, 70);
  auto* bar = dynamic_cast<StatusBar*>(Control::from_handle(h));
  const int32_t edges[] = {120, 200, -1};
  ui::send_message(h, sbmsg::kSetParts, 3, reinterpret_cast<LParam>(edges));
  ui::send_message(h, sbmsg::kSetText, 1, reinterpret_cast<LParam>("Live"));

  gfx::Icon icon;
  icon.image = gfx::Bitmap::create_filled({12, 12}, 0x000000FF);
  // A mask of zero bits lets the image show at every pixel, so all 12 * 12 = 144 red ones should
  // arrive.
  icon.mask = gfx::Bitmap::create_filled({12, 12}, 0x00000000);
  EXPECT_EQ(ui::send_message(h, sbmsg::kSetIcon, 1, reinterpret_cast<LParam>(&icon)), 1);
  EXPECT_EQ(ui::send_message(h, sbmsg::kSetIcon, 7, reinterpret_cast<LParam>(&icon)), 0)
      << "no such part";
  EXPECT_NE(ui::send_message(h, sbmsg::kGetIcon, 1, 0), 0);
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetIcon, 0, 0), 0);
  settle();
  auto surface = ui::window_surface(h);
  Rect part = bar->part_rect(1);
  int red = 0;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    for (int32_t x = part.left; x < part.left + 20; ++x)
      red += (surface->pixel(x, y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
  }
  EXPECT_EQ(red, 144) << "the whole icon at the part's left";

  ASSERT_EQ(ui::send_message(h, sbmsg::kSetTipText, 1,
                             reinterpret_cast<LParam>("Data from the live capture")),
            1);
  char buffer[8];
  // The low word is the part, the high word the buffer's size. Eight bytes hold 7 characters and
  // the null, hence "Data fr", while the bar keeps the whole tip.
  EXPECT_EQ(ui::send_message(h, sbmsg::kGetTipText, ui::make_wparam(1, sizeof buffer),
                             reinterpret_cast<LParam>(buffer)),
            7);
  EXPECT_STREQ(buffer, "Data fr") << "cut to the room given";
  EXPECT_EQ(bar->tip_text(1), "Data from the live capture");

  auto* tooltip = dynamic_cast<ToolTip*>(Control::from_handle(bar->tooltip()));
  ASSERT_NE(tooltip, nullptr);
  // The order matters: the first pump delivers the move, so that the wait for the tip begins; then
  // the clock goes on by 600 and the second pump delivers what has fallen due. With the clock
  // advanced before the first pump, none of that time would count as rest.
  auto rest_on = [&](Point p) {
    ui::inject_mouse_move(ui::client_to_screen(h, p));
    ui::pump_pending();
    clock().advance(600);
    ui::pump_pending();
  };
  rest_on({(part.left + part.right) / 2, (part.top + part.bottom) / 2});
  ASSERT_TRUE(tooltip->showing());
  EXPECT_EQ(tooltip->shown_text(), "Data from the live capture");
  rest_on({10, 10});  // the first part has no tip
  EXPECT_FALSE(tooltip->showing());
  // Moving the part's edges moves its tool.
  const int32_t moved[] = {40, 300, -1};
  // Part 1 now runs from 42 to 300, so x 250 is in it. With the old edges that point was past 200,
  // in the last part, which has no tip.
  ui::send_message(h, sbmsg::kSetParts, 3, reinterpret_cast<LParam>(moved));
  rest_on({250, 10});
  EXPECT_TRUE(tooltip->showing());
  write_png("statusbar-icon");
  ui::destroy_window(h);
}

// A part as wide as part_width_for says shows its text whole: as much ink as in a wide part.
TEST_F(StatusBarTest, APartOfTheWidthForItsTextShowsItWhole) {
  Handle h = make("msctls_statusbar32", 0, {0, 0, 10, 10}, 71);
  auto* bar = dynamic_cast<StatusBar*>(Control::from_handle(h));
  ASSERT_NE(bar, nullptr);
  for (const char* text : {"CAP", "NUM", "SCRL", "OVR"}) {
    const int32_t fitted = bar->part_width_for(text);
    // A part starts 2 pixels after the edge before it, so part 1 begins at 22 and is exactly
    // `fitted` wide, and part 2 is 120 wide. A fitted width of 30 gives 22 to 52 and 54 to 174.
    const int32_t edges[] = {20, 22 + fitted, 22 + fitted + 2 + 120};
    ui::send_message(h, sbmsg::kSetParts, 3, reinterpret_cast<LParam>(edges));
    ui::send_message(h, sbmsg::kSetText, 1, reinterpret_cast<LParam>(text));
    ui::send_message(h, sbmsg::kSetText, 2, reinterpret_cast<LParam>(text));
    // The same bar serves each text in turn, so it is repainted at once, before its surface is
    // read; otherwise the pixels could still show the text before.
    ui::invalidate_rect(h, nullptr, true);
    ui::update_window(h);
    auto surface = ui::window_surface(h);
    const auto ink = [&](int32_t part) {
      // Shrinking the part by 2 on each side keeps its border out of the count.
      const Rect r = bar->part_rect(part).inflated(-2, -2);
      int n = 0;
      for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x)
          n += ((surface->pixel(x, y) >> 8) & 0xFF) < 0x60 ? 1 : 0;  // dark: the text
      }
      return n;
    };
    // Without this check two empty parts would compare equal and the next one would pass.
    EXPECT_GT(ink(2), 10) << text;
    EXPECT_EQ(ink(1), ink(2)) << text << " is cut in a part " << fitted << " pixels wide";
  }
}

}  // namespace
}  // namespace plat::ctl::test
