// The progress bar keeps its position within its range and fills in proportion.

#include <gtest/gtest.h>

#include "platform/ctl/ProgressBar.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"

namespace plat::ctl::test {
namespace {

using ProgressBarTest = CtlTest;

TEST_F(ProgressBarTest, PositionStaysInRangeAndStepsWrap) {
  Handle bar = make("msctls_progress32", 0, {10, 10, 210, 30});
  ui::send_message(bar, pbm::kSetRange32, 0, 200);
  EXPECT_EQ(ui::send_message(bar, pbm::kSetPos, 250, 0), 0) << "the previous position";
  EXPECT_EQ(ui::send_message(bar, pbm::kGetPos, 0, 0), 200);
  ui::send_message(bar, pbm::kDeltaPos, static_cast<WParam>(-300), 0);
  EXPECT_EQ(ui::send_message(bar, pbm::kGetPos, 0, 0), 0);
  ui::send_message(bar, pbm::kSetStep, 150, 0);
  ui::send_message(bar, pbm::kStepIt, 0, 0);
  ui::send_message(bar, pbm::kStepIt, 0, 0);
  EXPECT_EQ(ui::send_message(bar, pbm::kGetPos, 0, 0), 100) << "300 wraps to 100";
  ui::send_message(bar, pbm::kSetBarColor, 0, 0x0000FF00);
  settle();
  auto s = ui::window_surface(bar);
  EXPECT_EQ(s->pixel(s->width() / 2 - 5, 10) & 0xFFFFFF, 0x00FF00u) << "half filled";
  EXPECT_NE(s->pixel(s->width() / 2 + 5, 10) & 0xFFFFFF, 0x00FF00u);
}

// A long operation moves the bar without returning to the loop: the bar paints its new position
// at once.
TEST_F(ProgressBarTest, ANewPositionIsPaintedAtOnce) {
  Handle bar = make("msctls_progress32", 0, {10, 10, 210, 30});
  ui::send_message(bar, pbm::kSetRange32, 0, 100);
  ui::send_message(bar, pbm::kSetBarColor, 0, 0x0000FF00);
  settle();
  ui::send_message(bar, pbm::kSetPos, 75, 0);
  EXPECT_TRUE(ui::update_region(bar).is_empty());
  auto s = ui::window_surface(bar);
  EXPECT_EQ(s->pixel(s->width() / 2, 10) & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
}  // namespace plat::ctl::test
