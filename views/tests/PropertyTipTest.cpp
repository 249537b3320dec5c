/*
 * Checks a tip window that shows several lines of text on a face with an offset shadow. SetText
 * supplies the size, which the painting tests use both for the bitmap and for the rectangle given
 * to PaintInto, so measuring and painting must agree on one layout. Line splitting and painting
 * need no window, while the last two tests call Create first and look at the styles and at how
 * input hides the tip.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/StockObjects.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "views/VDlgProperties.h"

namespace {

using PropertyTipTest = plat::testkit::Fixture;

// A line's extent in the tip's font.
plat::Size LineExtent(std::string_view line) {
  // No bitmap is needed just to measure. The font must be the one the tip uses, or the sizes
  // expected below would not match.
  plat::gfx::DeviceContext dc;
  dc.select_font(*plat::gfx::stock_font(plat::gfx::stock::DefaultGuiFont));
  return dc.text_extent(line);
}

TEST(PropertyTipLines, CutAtEachLineBreakWithoutAnEmptyLastLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A break ends a line, so a final one adds nothing after it, while two in a row leave an empty
  // line between them.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},
      {"\r\n", {""}},
      {"one\ntwo", {"one\ntwo"}},  // only CR LF breaks a line
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> lines = VDlgProperties::SplitLines(c.text);
    // The views own no text, so they are copied into strings, which can be compared with the
    // expected lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
  }
}

TEST_F(PropertyTipTest, SizeIsTheWidestLineAndAllLineHeightsWithMarginsAndShadow) {
  VDlgProperties tip;
  EXPECT_EQ(tip.SetText(""), (plat::Size{11, 11}));

  const plat::Size wide = LineExtent("Right Knee Angle");
  const plat::Size narrow = LineExtent("x");
  // The 11 is a margin of 3 on either side plus 5 for the shadow. The final line break adds no
  // third line height.
  EXPECT_EQ(tip.SetText("x\r\nRight Knee Angle\r\n"),
            (plat::Size{wide.cx + 11, narrow.cy + wide.cy + 11}));
  EXPECT_EQ(tip.GetText(), "x\r\nRight Knee Angle\r\n");

  // An empty middle line is measured like any other line.
  const plat::Size three = tip.SetText("x\r\n\r\nx");
  EXPECT_EQ(three.cx, narrow.cx + 11);
  EXPECT_EQ(three.cy, 2 * narrow.cy + LineExtent("").cy + 11);
  // Were this height zero, the sum above would also hold for a tip that skipped empty lines.
  EXPECT_GT(LineExtent("").cy, 0);
}

TEST_F(PropertyTipTest, PaintsShadowFaceAndBlackLines) {
  VDlgProperties tip;
  const plat::Size size = tip.SetText("Trace: LKneeAngles\r\nFrame 12");
  // The white fill makes pixels that PaintInto leaves alone stand out from face and shadow.
  auto picture = plat::gfx::Bitmap::create_filled(size, 0xFFFFFF);
  plat::gfx::DeviceContext dc(picture);
  tip.PaintInto(dc, plat::Rect{0, 0, size.cx, size.cy});

  EXPECT_EQ(picture->pixel(size.cx - 1, size.cy - 1), VDlgProperties::kShadowColour);
  EXPECT_EQ(picture->pixel(size.cx - 1, 5), VDlgProperties::kShadowColour);
  EXPECT_EQ(picture->pixel(1, 1), VDlgProperties::kFaceColour);
  // The shadow stands off the face: the corners outside both keep the background.
  EXPECT_EQ(picture->pixel(size.cx - 1, 0), 0xFFFFFFu);
  EXPECT_EQ(picture->pixel(0, size.cy - 1), 0xFFFFFFu);
  // Text inside the margins, nothing but face colour or black-ish glyphs on the face.
  int dark = 0;
  // The text area starts at 3 and ends 8 short of the size: 5 for the shadow and 3 for the margin.
  for (int32_t y = 3; y < size.cy - 8; ++y) {
    for (int32_t x = 3; x < size.cx - 8; ++x) {
      const plat::Color c = picture->pixel(x, y);
      if (c == VDlgProperties::kFaceColour) continue;
      EXPECT_NE(c, 0xFFFFFFu) << "no background box behind the text at " << x << "," << y;
      ++dark;
    }
  }
  // Without this count the loop would also pass if no text were drawn.
  EXPECT_GT(dark, 20);
}

TEST_F(PropertyTipTest, EmptyTipPaintsOnlyShadowAndFace) {
  VDlgProperties tip;
  const plat::Size size = tip.SetText("");
  auto picture = plat::gfx::Bitmap::create_filled(size, 0xFFFFFF);
  plat::gfx::DeviceContext dc(picture);
  tip.PaintInto(dc, plat::Rect{0, 0, size.cx, size.cy});
  for (int32_t y = 0; y < size.cy; ++y) {
    for (int32_t x = 0; x < size.cx; ++x) {
      const bool face = x < size.cx - 5 && y < size.cy - 5;
      const bool shadow = x >= 5 && y >= 5;
      // Face is tested first because the two overlap: in the 11 by 11 tip both cover pixel (5, 5),
      // and the face lies on top.
      const plat::Color expected = face     ? VDlgProperties::kFaceColour
                                   : shadow ? VDlgProperties::kShadowColour
                                            : 0xFFFFFFu;
      ASSERT_EQ(picture->pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(PropertyTipTest, WindowIsAHiddenTopMostToolPopup) {
  VDlgProperties tip;
  ASSERT_TRUE(tip.Create());
  EXPECT_FALSE(plat::ui::is_window_visible(tip.handle()));
  EXPECT_EQ(plat::ui::window_style(tip.handle()) & plat::ui::ws::kPopup, plat::ui::ws::kPopup);
  const uint32_t ex = plat::ui::window_ex_style(tip.handle());
  EXPECT_NE(ex & plat::ui::ws::kExToolWindow, 0u);
  EXPECT_NE(ex & plat::ui::ws::kExTopmost, 0u);
  EXPECT_EQ(plat::ui::parent_of(tip.handle()), plat::kNullHandle);
  EXPECT_EQ(plat::ui::owner_of(tip.handle()), plat::kNullHandle);
  EXPECT_EQ(plat::ui::window_rect(tip.handle()), (plat::Rect{-10, -10, 0, 0}));
}

TEST_F(PropertyTipTest, ClickOrKeyHidesTheTipOnlyWhileItHoldsTheCapture) {
  const uint32_t messages[] = {plat::ui::msg::kLButtonDown, plat::ui::msg::kRButtonDown,
                               plat::ui::msg::kKeyDown};
  for (uint32_t message : messages) {
    // Each message gets a new tip, since the pass before ends with the window hidden and the
    // capture released.
    VDlgProperties tip;
    ASSERT_TRUE(tip.Create());
    plat::ui::show_window(tip.handle(), plat::ui::sw::kShow);

    // Without the capture a click leaves the tip shown.
    tip.send(message, 0, 0);
    EXPECT_TRUE(plat::ui::is_window_visible(tip.handle())) << message;

    plat::ui::set_capture(tip.handle());
    tip.send(message, 0, 0);
    EXPECT_FALSE(plat::ui::is_window_visible(tip.handle())) << message;
    EXPECT_EQ(plat::ui::capture_window(), plat::kNullHandle) << message;
  }
}

}  // namespace
