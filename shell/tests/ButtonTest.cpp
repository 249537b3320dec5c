/*
 * Checks push buttons that paint a colour or a colour range, keep a check state or repeat their
 * command while held. Each test creates its button as a child of the fixture's parent window, then
 * drives it through value texts or mouse messages. Results are read back as text, as pixels of the
 * painted window, or as the command ids the parent has collected. The repeat tests move the
 * fixture's clock by hand, so their counts are exact to the millisecond.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "prefs/dialogs/VCustomButton.h"
#include "shell/VAutoRepeatButton.h"
#include "shell/tests/ControlsTestSupport.h"

namespace shell::test {
namespace {

namespace ws = plat::ui::ws;
namespace bs = plat::ctl::bs;
constexpr uint32_t kButtonId = 1050;
// Red is the low byte and green the next, so this is 65280 in the decimal value texts below.
constexpr plat::Color kGreen = 0x00FF00;

using ButtonTest = ControlsTest;

// The button's pixels once painted.
std::shared_ptr<plat::gfx::Bitmap> painted(plat::Handle window) {
  // The window is marked dirty and then painted at once, so the surface read next shows the value
  // set last.
  plat::ui::invalidate_rect(window, nullptr, true);
  plat::ui::update_window(window);
  return plat::ui::window_surface(window);
}

TEST_F(ButtonTest, ColourButton_FillsItselfWithItsValue) {
  VColourButton button;
  ASSERT_TRUE(button.Create("", ws::kChild | ws::kVisible | bs::kOwnerDraw, {10, 10, 50, 30},
                            parent_->handle(), kButtonId));
  button.SetValueText(std::to_string(kGreen));
  std::string value;
  button.GetValueText(value);
  EXPECT_EQ(value, std::to_string(kGreen));
  auto pixels = painted(button.handle());
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->pixel(0, 0) & 0xFFFFFF, kGreen);
  // The rectangle gives left, top, right and bottom, so the button is 40 by 20 and this is its far
  // corner.
  EXPECT_EQ(pixels->pixel(39, 19) & 0xFFFFFF, kGreen);
}

TEST_F(ButtonTest, ColourRangeButton_SplitsAtTheFractionOrBlends) {
  VColourRangeButton button;
  ASSERT_TRUE(button.Create("255-65280-0.25", ws::kChild | ws::kVisible | bs::kOwnerDraw,
                            {0, 0, 40, 10}, parent_->handle(), kButtonId));
  auto pixels = painted(button.handle());
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->pixel(0, 5) & 0xFFFFFF, kRed);
  // The split falls at 40 x 0.25 = 10, so column 9 is the last red one and column 10 the first
  // green.
  EXPECT_EQ(pixels->pixel(9, 5) & 0xFFFFFF, kRed);
  EXPECT_EQ(pixels->pixel(10, 5) & 0xFFFFFF, kGreen);
  EXPECT_EQ(pixels->pixel(39, 5) & 0xFFFFFF, kGreen);

  // A fraction outside [0, 1] gives a gradient: column x mixes the channels by x / width.
  button.SetValueText("255-65280-2");
  pixels = painted(button.handle());
  EXPECT_EQ(pixels->pixel(0, 5) & 0xFFFFFF, kRed);
  const plat::Color middle = pixels->pixel(20, 5) & 0xFFFFFF;
  // Column 20 of 40 gives 127.5, cut down to 127.
  EXPECT_EQ(middle & 0xFF, 127u);         // red 255 x 0.5
  EXPECT_EQ((middle >> 8) & 0xFF, 127u);  // green 255 x 0.5
  EXPECT_EQ((middle >> 16) & 0xFF, 0u);
}

TEST_F(ButtonTest, CheckButton_ReadsBackOneOrZero) {
  VCheckButton button;
  ASSERT_TRUE(button.Create("Show", ws::kChild | ws::kVisible | bs::kAutoCheckBox, {0, 0, 80, 20},
                            parent_->handle(), kButtonId));
  struct Case {
    const char* given;
    const char* read;
  };
  // One button takes all the values in turn, so the closing "1" must tick it again after texts
  // that read back as "0".
  for (const Case& c :
       {Case{"1", "1"}, Case{"0", "0"}, Case{"", "0"}, Case{"yes", "0"}, Case{"1", "1"}}) {
    button.SetValueText(c.given);
    std::string value;
    button.GetValueText(value);
    EXPECT_EQ(value, c.read) << "given " << c.given;
  }
}

TEST_F(ButtonTest, AutoRepeat_SendsAtPressAfterDelayAndAtRateUntilReleased) {
  VAutoRepeatButton button;
  ASSERT_TRUE(
      button.Create(">", ws::kChild | ws::kVisible, {0, 0, 20, 20}, parent_->handle(), kButtonId));
  auto& commands = parent_->commands;
  button.send(plat::ui::msg::kLButtonDown, plat::ui::mk::kLButton, plat::ui::make_lparam(5, 5));
  EXPECT_EQ(commands.size(), 1u);

  time_->advance(499);
  EXPECT_EQ(commands.size(), 1u);
  time_->advance(1);  // the first delay
  EXPECT_EQ(commands.size(), 2u);
  time_->advance(49);
  EXPECT_EQ(commands.size(), 2u);
  time_->advance(1);  // then every 50 ms
  EXPECT_EQ(commands.size(), 3u);
  // Two more periods of 50 ms bring the count from 3 to 5.
  time_->advance(100);
  EXPECT_EQ(commands.size(), 5u);

  button.send(plat::ui::msg::kLButtonUp, 0, plat::ui::make_lparam(5, 5));
  time_->advance(1000);
  EXPECT_EQ(commands.size(), 5u);  // no click at the release, no more repeats
  for (uint32_t id : commands) EXPECT_EQ(id, kButtonId);
}

TEST_F(ButtonTest, AutoRepeat_PausesWhileTheMouseIsOffTheButton) {
  VAutoRepeatButton button;
  ASSERT_TRUE(
      button.Create(">", ws::kChild | ws::kVisible, {0, 0, 20, 20}, parent_->handle(), kButtonId));
  button.send(plat::ui::msg::kLButtonDown, plat::ui::mk::kLButton, plat::ui::make_lparam(5, 5));
  button.send(plat::ui::msg::kMouseMove, plat::ui::mk::kLButton, plat::ui::make_lparam(100, 100));
  // Long enough for the first delay and several repeats, yet the count stays at the one sent by
  // the press.
  time_->advance(1000);
  EXPECT_EQ(parent_->commands.size(), 1u);
  button.send(plat::ui::msg::kMouseMove, plat::ui::mk::kLButton, plat::ui::make_lparam(5, 5));
  // Back on the button, one command comes within 50 ms: there is no new 500 ms delay, and the
  // repeats missed meanwhile are not made up.
  time_->advance(50);
  EXPECT_EQ(parent_->commands.size(), 2u);
  button.send(plat::ui::msg::kLButtonUp, 0, plat::ui::make_lparam(5, 5));
}

}  // namespace
}  // namespace shell::test
