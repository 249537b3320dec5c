// The toolbar: buttons laid out in a row with their images, clicks that send the command,
// check buttons and check groups, disabled and drop-down buttons, hit tests, its place along
// the parent's top, and tooltips whose texts the parent gives.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ctl/ToolTip.h"
#include "platform/ctl/Toolbar.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

// Builds one bar of eight items for each test, six buttons and two separators, over a strip of
// four images. Tests reach an item either by its command (100 to 105, through centre and the
// messages that take a command) or by its index, and the two differ: command 102 is item 3,
// because a separator sits at index 2.
class ToolbarTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    // Four 16x15 images: red, green, blue, black squares.
    auto strip = gfx::Bitmap::create_filled({64, 15}, 0x00C0C0C0);
    // Colours hold red in the lowest byte and blue in the third, so 0x000000FF is red and
    // 0x00FF0000 is blue.
    const Color colours[] = {0x000000FF, 0x0000A000, 0x00FF0000, 0x00000000};
    for (int32_t i = 0; i < 4; ++i) {
      // Each square leaves two pixels of the grey around it (x 2 to 13 of 16, y 2 to 12 of 15), so
      // every image has some background for the mask to remove.
      for (int32_t y = 2; y < 13; ++y) {
        for (int32_t x = 2; x < 14; ++x) strip->set_pixel(i * 16 + x, y, colours[i]);
      }
    }
    images = std::make_unique<gfx::ImageList>(Size{16, 15}, true);
    // The mask colour must equal the grey the strip was filled with, or the background would be
    // drawn as part of the images.
    images->add_masked(*strip, 0x00C0C0C0);
    h = make("ToolbarWindow32", tbstyle::kToolTips, {0, 0, 10, 10}, 80);
    bar = dynamic_cast<Toolbar*>(Control::from_handle(h));
    ui::send_message(h, tbmsg::kSetImageList, 0, reinterpret_cast<LParam>(images.get()));
    // In each row the first number is the image and the second the command. 103 and 104 stand side
    // by side as one check group, with 103 checked from the start, so that checking 104 has
    // something to release.
    const ToolbarButton buttons[] = {
        {0, 100, tbstate::kEnabled, tbstyle::kButton, 0, -1},
        {1, 101, tbstate::kEnabled, tbstyle::kButton, 0, -1},
        {0, 0, 0, tbstyle::kSep, 0, -1},
        {2, 102, tbstate::kEnabled, tbstyle::kCheck, 0, -1},
        {0, 0, 0, tbstyle::kSep, 0, -1},
        {3, 103, tbstate::kEnabled | tbstate::kChecked, tbstyle::kCheckGroup, 0, -1},
        {2, 104, tbstate::kEnabled, tbstyle::kCheckGroup, 0, -1},
        {1, 105, tbstate::kEnabled, tbstyle::kDropDown, 0, -1},
    };
    ui::send_message(h, tbmsg::kAddButtons, std::size(buttons), reinterpret_cast<LParam>(buttons));
  }

  // Asks for the button's rectangle by command, not by index, and gives its middle in the bar's
  // client coordinates, ready for click or client_to_screen. A failed lookup is reported, but the
  // test goes on.
  Point centre(int32_t command) {
    Rect r;
    EXPECT_EQ(ui::send_message(h, tbmsg::kGetRect, static_cast<WParam>(command),
                               reinterpret_cast<LParam>(&r)),
              1);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  std::unique_ptr<gfx::ImageList> images;
  Handle h = kNullHandle;
  Toolbar* bar = nullptr;
};

TEST_F(ToolbarTest, ButtonsSendTheirCommandsAndCheckAsTheirStyleSays) {
  Rect placed = ui::window_rect_in_parent(h);
  // The bar was made with a 10 by 10 rectangle, so its width and height here come from the bar
  // placing itself.
  EXPECT_EQ(placed, (Rect{0, 0, ui::client_rect(parent).width(), bar->bar_height()}))
      << "along the parent's top";
  EXPECT_EQ(ui::send_message(h, tbmsg::kButtonCount, 0, 0), 8);
  // The size comes packed in one value, the width 23 in the low word and the height 22 in the high
  // word.
  EXPECT_EQ(ui::send_message(h, tbmsg::kGetButtonSize, 0, 0), ui::make_lparam(23, 22));
  Rect r;
  ui::send_message(h, tbmsg::kGetItemRect, 3, reinterpret_cast<LParam>(&r));
  // Item 3 is the check button 102. Items 0 and 1 take 23 pixels each and the separator 8, so it
  // begins at 54.
  EXPECT_EQ(r.left, 2 * 23 + 8) << "after two buttons and a separator";

  click(h, centre(101));
  EXPECT_EQ(codes_from(101), (std::vector<uint32_t>{0}));
  // Disabled, nothing is sent.
  ui::send_message(h, tbmsg::kEnableButton, 101, 0);
  EXPECT_EQ(ui::send_message(h, tbmsg::kIsButtonEnabled, 101, 0), 0);
  // The log still holds the command of the first click, which would hide whether the disabled
  // button sent one.
  clear_log();
  click(h, centre(101));
  EXPECT_TRUE(codes_from(101).empty());
  // A check button toggles; in a check group one button stays checked.
  click(h, centre(102));
  EXPECT_EQ(ui::send_message(h, tbmsg::kIsButtonChecked, 102, 0), 1);
  // A second passes between the two clicks on the same spot, so that they count as two single
  // clicks and not as a double click.
  clock().advance(1000);
  click(h, centre(102));
  EXPECT_EQ(ui::send_message(h, tbmsg::kIsButtonChecked, 102, 0), 0);
  click(h, centre(104));
  EXPECT_EQ(ui::send_message(h, tbmsg::kIsButtonChecked, 104, 0), 1);
  EXPECT_EQ(ui::send_message(h, tbmsg::kIsButtonChecked, 103, 0), 0);
  // Pressed and let go off the button: no command, and the button comes up again.
  clear_log();
  // The release at x 300 lies to the right of the last button, so the press on 100 ends outside
  // it.
  ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(h, centre(100)),
                  ui::client_to_screen(h, {300, 12}));
  ui::pump_pending();
  EXPECT_TRUE(codes_from(100).empty());
  // The whole state is compared, so a pressed bit left behind would fail here.
  EXPECT_EQ(ui::send_message(h, tbmsg::kGetState, 100, 0), tbstate::kEnabled);
  // A drop-down button asks the parent for its menu.
  std::vector<int32_t> dropped;
  // From here on every notification to the parent gets the default drop-down answer; other
  // messages give an empty result and take their usual way.
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != ui::msg::kNotify) return std::nullopt;
    auto* n = reinterpret_cast<ToolbarNotify*>(lparam);
    if (n->header.code == tbn::kDropDown) dropped.push_back(n->item);
    return kTbDdRetDefault;
  };
  click(h, centre(105));
  EXPECT_EQ(dropped, (std::vector<int32_t>{105}));
  EXPECT_TRUE(codes_from(105).empty());

  // Hit tests: a separator answers its index negated, past the buttons a negative count.
  Point sep{2 * 23 + 4, 10};
  // x is 50, inside the separator that spans 46 to 54. Its index is 2 and the answer is -(2 + 1) =
  // -3.
  EXPECT_EQ(ui::send_message(h, tbmsg::kHitTest, 0, reinterpret_cast<LParam>(&sep)), -3);
  Point none{310, 10};
  EXPECT_LT(ui::send_message(h, tbmsg::kHitTest, 0, reinterpret_cast<LParam>(&none)), 0);
  // Hiding a button closes the gap.
  ui::send_message(h, tbmsg::kHideButton, 100, 1);
  ui::send_message(h, tbmsg::kGetItemRect, 1, reinterpret_cast<LParam>(&r));
  // Item 1 would begin at 23 if the hidden button still took up room.
  EXPECT_EQ(r.left, 0);
  ui::send_message(h, tbmsg::kHideButton, 100, 0);
  ui::send_message(h, tbmsg::kEnableButton, 101, 1);
  write_png("toolbar");
}

TEST_F(ToolbarTest, TooltipsAskTheParentForTheButtonsTexts) {
  auto tip = static_cast<Handle>(ui::send_message(h, tbmsg::kGetToolTips, 0, 0));
  ASSERT_NE(tip, kNullHandle);
  auto* tooltip = dynamic_cast<ToolTip*>(Control::from_handle(tip));
  // Eight items less the two separators, which get no tool.
  EXPECT_EQ(tooltip->tool_count(), 6) << "one tool per button";
  std::vector<uintptr_t> asked;
  // The tool's id is the button's command, which is how the parent knows whose text is wanted.
  // Notifications other than the request for text are answered with 0 and not recorded.
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != ui::msg::kNotify) return std::nullopt;
    auto* n = reinterpret_cast<ToolTipDispInfo*>(lparam);
    if (n->header.code != ttn::kGetDispInfo) return 0;
    asked.push_back(n->header.id_from);
    std::strcpy(n->buffer, n->header.id_from == 100 ? "Open a report" : "Save the report");
    return 0;
  };
  ui::inject_mouse_move(ui::client_to_screen(h, centre(100)));
  ui::pump_pending();
  // The move has to be delivered first, since it starts the delay; then the clock passes the 500
  // ms and the second pump lets the timer fire.
  clock().advance(500);
  ui::pump_pending();
  ASSERT_TRUE(tooltip->showing());
  EXPECT_EQ(tooltip->shown_text(), "Open a report");
  EXPECT_EQ(asked, (std::vector<uintptr_t>{100}));
  ui::inject_mouse_move(ui::client_to_screen(h, centre(101)));
  ui::pump_pending();
  // The tip was already showing when the mouse moved on, so the short reshow delay of 100 ms is
  // enough.
  clock().advance(100);
  ui::pump_pending();
  EXPECT_EQ(tooltip->shown_text(), "Save the report");
  // Removing a button removes its tool.
  ui::send_message(h, tbmsg::kDeleteButton, 0, 0);
  // Index 0 is button 100, so five of the six tools remain.
  EXPECT_EQ(tooltip->tool_count(), 5);
  ui::destroy_window(h);
  EXPECT_FALSE(ui::is_window(tip)) << "the bar's own tooltip goes with it";
}

TEST_F(ToolbarTest, ImagesComeFromAResourceBitmapOrAStripWhenNoListIsSet) {
  // A strip of two 16x15 images as the program's resources hold it: light grey background, a
  // magenta square in the first image, a yellow one in the second.
  auto strip = gfx::Bitmap::create_filled({32, 15}, 0x00C0C0C0);
  for (int32_t y = 4; y < 11; ++y) {
    for (int32_t x = 4; x < 12; ++x) {
      strip->set_pixel(x, y, 0x00FF00FF);
      strip->set_pixel(16 + x, y, 0x0000FFFF);
    }
  }
  std::vector<uint8_t> bmp = gfx::encode_bmp(*strip);
  // The entry points at the bytes in bmp, which therefore stays in scope for the whole test.
  const res::EmbeddedFile files[] = {
      {res::ResourceType::kBitmap, 310, "toolbar.bmp", bmp.data(), bmp.size()}};
  res::ResourceModule module("toolbar-test");
  module.add_files(files);

  // Takes away the list set in SetUp, so that the bar builds one of its own from the bitmaps added
  // next.
  ui::send_message(h, tbmsg::kSetImageList, 0, 0);
  ToolbarAddBitmap from_resources{&module, 310};
  // The answer is the index of the first image added: 0 for an empty list, then 2 for the next
  // bitmap, because this one brought two images.
  EXPECT_EQ(ui::send_message(h, tbmsg::kAddBitmap, 2, reinterpret_cast<LParam>(&from_resources)),
            0);
  ToolbarAddBitmap from_strip{nullptr, reinterpret_cast<uintptr_t>(strip.get())};
  EXPECT_EQ(ui::send_message(h, tbmsg::kAddBitmap, 1, reinterpret_cast<LParam>(&from_strip)), 2)
      << "one image, as asked";
  // Two images from the resource and one from the strip, although the strip holds two.
  EXPECT_EQ(bar->image_count(), 3);
  ToolbarAddBitmap missing{&module, 311};
  // The module has no bitmap 311, and a failed add answers -1 rather than an index.
  EXPECT_EQ(ui::send_message(h, tbmsg::kAddBitmap, 1, reinterpret_cast<LParam>(&missing)), -1);
  ToolbarAddBitmap nothing{nullptr, 0};
  EXPECT_EQ(ui::send_message(h, tbmsg::kAddBitmap, 1, reinterpret_cast<LParam>(&nothing)), -1);

  // Button 101 shows image 1 (yellow) and button 100 image 0 (magenta), on the button face.
  settle();
  auto surface = ui::window_surface(h);
  ASSERT_TRUE(surface);
  Point yellow = centre(101), magenta = centre(100);
  Rect r;
  ui::send_message(h, tbmsg::kGetItemRect, 0, reinterpret_cast<LParam>(&r));
  Point face{r.left + 4, r.top + 5};
  // The top byte is not part of the colour and is masked off before comparing.
  auto pixel = [&](Point p) { return surface->pixel(p.x, p.y) & 0x00FFFFFF; };
  EXPECT_EQ(pixel(yellow), 0x0000FFFFu);
  EXPECT_EQ(pixel(magenta), 0x00FF00FFu);
  EXPECT_EQ(pixel(face), gfx::system_color(gfx::sys_color::BtnFace) & 0x00FFFFFF)
      << "the images' grey shows the face";
  write_png("toolbar-resource-bitmap");
}

}  // namespace
}  // namespace plat::ctl::test
