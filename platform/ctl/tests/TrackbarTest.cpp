// The trackbar moves by keys, clicks and drags, telling its parent each move and its end.

#include <gtest/gtest.h>

#include "platform/ctl/Trackbar.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using TrackbarTest = CtlTest;

// Follows one bar from 50 to its end by keys, a page back by a click and to the middle by a drag.
// Each part starts from the position the part before it left, so their order matters.
TEST_F(TrackbarTest, KeysClicksAndDragsMoveAndTellTheParent) {
  std::vector<std::pair<uint16_t, int32_t>> told;
  handler = [&](uint32_t message, WParam wparam, LParam) -> std::optional<LResult> {
    // The low word holds the code and the high word the position, read as a signed 16-bit number.
    if (message == ui::msg::kHScroll)
      told.emplace_back(ui::low_word(wparam), static_cast<int16_t>(ui::high_word(wparam)));
    return std::nullopt;
  };
  Handle bar = make("msctls_trackbar32", 0, {10, 10, 226, 40});
  auto* tb_object = dynamic_cast<Trackbar*>(Control::from_handle(bar));
  ui::send_message(bar, tbm::kSetRange, 1, ui::make_lparam(0, 200));
  ui::send_message(bar, tbm::kSetPos, 1, 50);
  ui::set_focus(bar);
  key(ui::vk::kRight);
  key(ui::vk::kNext);
  // From 50, the right arrow adds a line of 1 and the page key a page of 20, giving 71.
  EXPECT_EQ(ui::send_message(bar, tbm::kGetPos, 0, 0), 71);
  key(ui::vk::kEnd);
  EXPECT_EQ(tb_object->position(), 200);
  // Each key sends its own code and then the end of tracking, both with 0 in place of a position.
  EXPECT_EQ(told, (std::vector<std::pair<uint16_t, int32_t>>{{tb::kLineDown, 0},
                                                             {tb::kEndTrack, 0},
                                                             {tb::kPageDown, 0},
                                                             {tb::kEndTrack, 0},
                                                             {tb::kBottom, 0},
                                                             {tb::kEndTrack, 0}}));
  told.clear();
  Rect ch = tb_object->channel_rect();
  // The thumb stands at 200, so a click at the channel's left end goes one page back, 200 - 20 =
  // 180.
  click(bar, {ch.left + 1, ch.top + 1});
  EXPECT_EQ(tb_object->position(), 180) << "a page toward the click";
  told.clear();
  // Read after the click, because the page step moved the thumb.
  Rect thumb = tb_object->thumb_rect();
  Point from = ui::client_to_screen(bar, {thumb.left + thumb.width() / 2, thumb.top + 3});
  // The middle of the channel stands for the middle of the range 0 to 200, so the drop must give
  // 100.
  Point to = ui::client_to_screen(bar, {ch.left + ch.width() / 2, thumb.top + 3});
  ui::inject_drag(ui::MouseButton::Left, from, to);
  ui::pump_pending();
  EXPECT_EQ(tb_object->position(), 100);
  ASSERT_GE(told.size(), 3u);
  // A drag may send several tracking codes, so the test fixes just the first one and the last two;
  // the final position comes right before the end of tracking.
  EXPECT_EQ(told[told.size() - 2], (std::pair<uint16_t, int32_t>{tb::kThumbPosition, 100}));
  EXPECT_EQ(told.back().first, tb::kEndTrack);
  EXPECT_EQ(told.front().first, tb::kThumbTrack);
}

}  // namespace
}  // namespace plat::ctl::test
