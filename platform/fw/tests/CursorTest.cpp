// The pointer over the framework's windows and the controls: a window that shows a cursor of its
// own leaves it behind when the mouse moves on to a window that sets none, which shows the arrow
// (the I-beam over an edit box).

#include <gtest/gtest.h>

#include "platform/ctl/Control.h"
#include "platform/fw/Wnd.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

namespace ws = ui::ws;

// A pane that shows the sizing cursor while the mouse moves over it, as a splitter does.
class SizingPane : public Wnd {
 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override {
    if (message == ui::msg::kMouseMove) ui::set_cursor(ui::load_system_cursor(ui::idc::kSizeWE));
    return Wnd::window_proc(message, wparam, lparam);
  }
};

class CursorTest : public testkit::Fixture {};

TEST_F(CursorTest, LeavingAWindowWithItsOwnCursorShowsTheNextWindowsClassCursor) {
  ctl::register_controls();
  Wnd top;
  ui::WindowSpec top_spec;
  top_spec.style = ws::kPopup | ws::kVisible;
  top_spec.rect = {0, 0, 300, 100};
  ASSERT_TRUE(top.create_window(std::move(top_spec)));
  // A child of the top window over a third of it.
  const auto child_spec = [&](int32_t left, const char* class_name) {
    ui::WindowSpec spec;
    if (class_name != nullptr) spec.class_name = class_name;
    spec.style = ws::kChild | ws::kVisible;
    spec.parent = top.handle();
    spec.rect = {left, 0, left + 100, 100};
    return spec;
  };
  SizingPane sizing;
  ASSERT_TRUE(sizing.create_window(child_spec(0, nullptr)));
  Wnd plain;
  ASSERT_TRUE(plain.create_window(child_spec(100, nullptr)));
  const Handle edit = ui::create_window(child_spec(200, "Edit"));
  ASSERT_NE(edit, kNullHandle);

  struct Step {
    Point at;
    uint32_t cursor;
  };
  const Step steps[] = {
      {{50, 50}, ui::idc::kSizeWE}, {{150, 50}, ui::idc::kArrow}, {{50, 50}, ui::idc::kSizeWE},
      {{250, 50}, ui::idc::kIBeam}, {{150, 50}, ui::idc::kArrow},
  };
  for (const Step& step : steps) {
    ui::inject_mouse_move(ui::client_to_screen(top.handle(), step.at));
    ui::pump_pending();
    EXPECT_EQ(ui::cursor_id(ui::current_cursor()), step.cursor) << step.at.x;
  }
  ui::destroy_window(edit);
}

}  // namespace
}  // namespace plat::fw::test
