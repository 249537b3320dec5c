/*
 * Checks that a request sent to a parent window is first offered to the control it came from and
 * reaches the parent's own handling only if the control declines it. Parent and SelfDrawing count
 * what they see and answer with different values, 5 and 7, so the result of send tells which of
 * them replied.
 */
#include <gtest/gtest.h>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/fw/Wnd.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"

namespace plat::fw {
namespace {

// A window that counts the notifications that reach it.
class Parent : public Wnd {
 public:
  int notifications = 0;

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override {
    // The count stays at 0 for a request the control accepts, so the offer to the control is made
    // before this override runs.
    if (message == ui::msg::kNotify || message == ctl::msg::kDrawItem) {
      ++notifications;
      return 5;
    }
    return Wnd::window_proc(message, wparam, lparam);
  }
};

// A control that takes back its own custom-draw requests.
class SelfDrawing : public Wnd {
 public:
  int reflected = 0;

 protected:
  bool on_reflected_message(uint32_t message, ui::WParam, ui::LParam lparam,
                            ui::LResult& result) override {
    // The message is checked before the cast because lparam points to a NotifyHeader only for
    // kNotify; for kDrawItem it is a DrawItemRequest. Returning false leaves result untouched and
    // passes the message on to the parent.
    if (message != ui::msg::kNotify) return false;
    if (reinterpret_cast<const ctl::NotifyHeader*>(lparam)->code != ctl::nm::kCustomDraw) {
      return false;
    }
    ++reflected;
    result = 7;
    return true;
  }
};

using FwReflectionTest = testkit::Fixture;

TEST_F(FwReflectionTest, ControlsSeeTheirOwnRequestsFirst) {
  Parent parent;
  ui::WindowSpec parent_spec;
  parent_spec.style = ui::ws::kPopup;
  parent_spec.rect = {0, 0, 100, 100};
  ASSERT_TRUE(parent.create_window(std::move(parent_spec)));
  SelfDrawing child;
  ui::WindowSpec child_spec;
  child_spec.style = ui::ws::kChild;
  child_spec.rect = {0, 0, 10, 10};
  child_spec.parent = parent.handle();
  child_spec.id = 3;
  ASSERT_TRUE(child.create_window(std::move(child_spec)));

  ctl::CustomDrawRequest request;
  // The request's address is read as a NotifyHeader, so the header has to be the first member of
  // the request.
  request.header = {child.handle(), 3, ctl::nm::kCustomDraw};
  EXPECT_EQ(parent.send(ui::msg::kNotify, 3, reinterpret_cast<ui::LParam>(&request)), 7);
  EXPECT_EQ(child.reflected, 1);
  EXPECT_EQ(parent.notifications, 0);

  // What the control declines, and requests from windows without an object, reach the parent.
  ctl::NotifyHeader click{child.handle(), 3, ctl::nm::kClick};
  EXPECT_EQ(parent.send(ui::msg::kNotify, 3, reinterpret_cast<ui::LParam>(&click)), 5);
  ctl::DrawItemRequest draw;
  draw.item_window = child.handle();
  EXPECT_EQ(parent.send(ctl::msg::kDrawItem, 3, reinterpret_cast<ui::LParam>(&draw)), 5);
  // The click and the draw request make 2; the custom-draw request that the control kept is not
  // among them.
  EXPECT_EQ(parent.notifications, 2);
  child.destroy();
}

}  // namespace
}  // namespace plat::fw
