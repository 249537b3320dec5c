// Buttons: clicks by mouse, Space and message; automatic check boxes and radio groups; a press
// dragged off the button does not click.

#include <gtest/gtest.h>

#include "platform/ctl/Button.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using ButtonTest = CtlTest;

// The log is not cleared between steps, so codes_from(7) keeps growing: one click after the mouse,
// three after Space and kClick. The order matters, since the Space key names no target and reaches
// the button only because the mouse click has already given it the focus.
TEST_F(ButtonTest, ClickByMouseSpaceAndMessageTellsTheParent) {
  Handle b = make("Button", bs::kPushButton, {10, 10, 90, 35}, 7, "Go");
  click_centre(b);
  EXPECT_EQ(codes_from(7), std::vector<uint32_t>{bn::kClicked});
  EXPECT_EQ(ui::focus_window(), b) << "a click focuses the button";
  key(ui::vk::kSpace);
  ui::send_message(b, bm::kClick, 0, 0);
  EXPECT_EQ(codes_from(7).size(), 3u);
}

TEST_F(ButtonTest, PressDraggedOffTheButtonDoesNotClick) {
  Handle b = make("Button", bs::kPushButton, {10, 10, 90, 35}, 7, "Go");
  Point inside = ui::client_to_screen(b, {20, 10});
  // The button is 80 by 25 in client coordinates, so x = 20 lies on it and x = 200 well past its
  // right edge. Both points are converted from the button's own client area because input is
  // injected in screen coordinates.
  Point outside = ui::client_to_screen(b, {200, 10});
  ui::inject_drag(ui::MouseButton::Left, inside, outside);
  ui::pump_pending();
  EXPECT_TRUE(codes_from(7).empty());
  // Releasing outside must also leave the button drawn up; a missing click alone would not show
  // that.
  EXPECT_FALSE(dynamic_cast<Button*>(Control::from_handle(b))->pushed());
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks) {
  Handle b = make("Button", bs::kPushButton | res::style::kDisabled, {10, 10, 90, 35}, 7, "Go");
  click_centre(b);
  // A sent message bypasses the mouse routing, so this covers the control's own refusal as well as
  // the window's.
  ui::send_message(b, bm::kClick, 0, 0);
  EXPECT_TRUE(codes_from(7).empty());
}

TEST_F(ButtonTest, AutomaticCheckBoxesCycleTheirStates) {
  Handle two = make("Button", bs::kAutoCheckBox, {10, 10, 150, 30}, 1, "Two");
  Handle three = make("Button", bs::kAuto3State, {10, 40, 150, 60}, 2, "Three");
  Handle manual = make("Button", bs::kCheckBox, {10, 70, 150, 90}, 3, "Manual");
  std::vector<LResult> seen;
  for (int i = 0; i < 3; ++i) {
    click_centre(two);
    click_centre(three);
    click_centre(manual);
    // Each round packs three check states into decimal digits: two-state, three-state, manual.
    // Round one gives 1, 1, 0 = 110, round two 0, 2, 0 = 20, and round three 1, 0, 0 = 100.
    seen.push_back(ui::send_message(two, bm::kGetCheck, 0, 0) * 100 +
                   ui::send_message(three, bm::kGetCheck, 0, 0) * 10 +
                   ui::send_message(manual, bm::kGetCheck, 0, 0));
  }
  EXPECT_EQ(seen, (std::vector<LResult>{110, 20, 100}));
  EXPECT_EQ(codes_from(3).size(), 3u) << "a plain check box only tells its parent";
}

TEST_F(ButtonTest, AutomaticRadioButtonsKeepOneCheckedPerGroup) {
  Handle a = make("Button", bs::kAutoRadioButton | res::style::kGroup, {10, 10, 150, 30}, 1, "A");
  Handle b = make("Button", bs::kAutoRadioButton, {10, 40, 150, 60}, 2, "B");
  Handle c = make("Button", bs::kAutoRadioButton, {10, 70, 150, 90}, 3, "C");
  Handle other =
      make("Button", bs::kAutoRadioButton | res::style::kGroup, {10, 100, 150, 120}, 4, "Other");
  // This click comes first so that the later clicks in the A, B, C group have a checked button to
  // disturb. A is then checked and must be cleared again by C.
  click_centre(other);
  click_centre(a);
  click_centre(c);
  auto check = [](Handle h) { return ui::send_message(h, bm::kGetCheck, 0, 0); };
  EXPECT_EQ(check(a), 0);
  EXPECT_EQ(check(b), 0);
  EXPECT_EQ(check(c), 1);
  EXPECT_EQ(check(other), 1) << "another group is left alone";
}

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParentWithItsState) {
  std::vector<uint32_t> states;
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != msg::kDrawItem) return std::nullopt;
    auto* req = reinterpret_cast<DrawItemRequest*>(lparam);
    EXPECT_EQ(req->control_type, odt::kButton);
    req->dc->fill_solid_rect(req->item_rect,
                             (req->item_state & ods::kSelected) ? 0x0000FF : 0x00FF00);
    states.push_back(req->item_state);
    // Returning a value ends the handling in the fixture's procedure; nullopt above lets other
    // messages go on to the default one.
    return 1;
  };
  Handle b = make("Button", bs::kOwnerDraw, {10, 10, 90, 35}, 9);
  settle();
  ASSERT_FALSE(states.empty());
  Point p = ui::client_to_screen(b, {5, 5});
  // Press and release are injected apart, with a settle after each, so that the held state is
  // painted and recorded before states.back() is read.
  ui::inject_mouse_down(ui::MouseButton::Left, p);
  settle();
  EXPECT_TRUE(states.back() & ods::kSelected) << "held down";
  EXPECT_TRUE(states.back() & ods::kFocus);
  ui::inject_mouse_up(ui::MouseButton::Left, p);
  settle();
  EXPECT_FALSE(states.back() & ods::kSelected);
  EXPECT_EQ(codes_from(9), std::vector<uint32_t>{bn::kClicked});
}

}  // namespace
}  // namespace plat::ctl::test
