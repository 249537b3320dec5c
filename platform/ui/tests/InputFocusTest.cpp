// Focus and activation, injected input (routing, activation by click, double clicks, key state
// and characters), the caret and the cursors.

#include "platform/ui/Caret.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

// Drives focus, activation, injected input, the caret and the cursors, and reads the results from
// the messages that the windows recorded. The inject calls queue input and pump_pending delivers
// it, so a test injects, pumps and then looks at log, count or messages_of. Clearing log after the
// set-up keeps creation and activation messages out of the counts. Where a test needs a window to
// answer differently, it installs handler, which sees a message and may return a result of its
// own.
class InputFocusTest : public UiTest {};

TEST_F(InputFocusTest, FocusOnAnInactiveWindowActivatesItFirst) {
  Handle a = make_top({0, 0, 200, 200});
  Handle b = make_top({300, 0, 500, 200});
  Handle b_child = make_child(b, {0, 0, 50, 50});
  set_active_window(a);
  ASSERT_EQ(focus_window(), a);
  log.clear();
  EXPECT_EQ(set_focus(b_child), a);
  EXPECT_EQ(active_window(), b);
  EXPECT_EQ(focus_window(), b_child);
  // set_focus first activates b, and activation gives b the focus for a moment. So b gets
  // kSetFocus and then kKillFocus, and the child's kSetFocus names b, not a, as the window that
  // lost it.
  std::vector<std::pair<Handle, uint32_t>> order;
  for (const Recorded& r : log) order.emplace_back(r.window, r.message);
  std::vector<std::pair<Handle, uint32_t>> expected{
      {a, msg::kNcActivate}, {a, msg::kActivate}, {a, msg::kKillFocus}, {b, msg::kNcActivate},
      {b, msg::kActivate},   {b, msg::kSetFocus}, {b, msg::kKillFocus}, {b_child, msg::kSetFocus}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(low_word(messages_of(a, msg::kActivate).back().wparam), kWaInactive);
  EXPECT_EQ(static_cast<Handle>(messages_of(b_child, msg::kSetFocus).back().wparam), b);
  EXPECT_EQ(top_level_windows().front(), b);
}

TEST_F(InputFocusTest, DestroyingTheFocusMovesItToTheParentAndTheActiveWindowOn) {
  Handle a = make_top({0, 0, 200, 200});
  Handle b = make_top({300, 0, 500, 200});
  Handle child = make_child(b, {0, 0, 50, 50});
  set_focus(child);
  destroy_window(child);
  EXPECT_EQ(focus_window(), b);
  destroy_window(b);
  EXPECT_EQ(active_window(), a);
  EXPECT_EQ(focus_window(), a);
}

TEST_F(InputFocusTest, ClickOnAnInactiveWindowActivatesItUnlessItEatsTheClick) {
  Handle a = make_top({0, 0, 200, 200});
  Handle b = make_top({300, 0, 500, 200});
  Handle button = make_child(b, {10, 10, 60, 40});
  set_active_window(a);
  pump_pending();
  log.clear();
  inject_click(MouseButton::Left, client_to_screen(button, Point{5, 5}));
  pump_pending();
  EXPECT_EQ(active_window(), b);
  // The cursor is asked for before the press and again before the release, while kMouseActivate
  // comes with the press alone.
  EXPECT_EQ(
      sequence(button, {msg::kSetCursor, msg::kMouseActivate, msg::kLButtonDown, msg::kLButtonUp}),
      (std::vector<uint32_t>{msg::kSetCursor, msg::kMouseActivate, msg::kLButtonDown,
                             msg::kSetCursor, msg::kLButtonUp}));
  EXPECT_EQ(count(b, msg::kMouseActivate), 1u);  // asked through the parent
  EXPECT_EQ(low_word(messages_of(b, msg::kActivate).back().wparam), kWaClickActive);

  set_active_window(a);
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    // The answer comes from the parent, since the button passes the question up. It refuses the
    // activation and swallows the press, so the button sees no kLButtonDown.
    if (m == msg::kMouseActivate && h == b) return kMaNoActivateAndEat;
    return std::nullopt;
  };
  log.clear();
  inject_mouse_down(MouseButton::Left, client_to_screen(button, Point{5, 5}));
  pump_pending();
  EXPECT_EQ(active_window(), a);
  EXPECT_EQ(count(button, msg::kLButtonDown), 0u);
  inject_mouse_up(MouseButton::Left, client_to_screen(button, Point{5, 5}));
  pump_pending();
}

TEST_F(InputFocusTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
  struct Case {
    const char* cls;
    uint32_t gap_ms;
    int32_t dx;
    bool double_click;
  };
  // The limits are inclusive: 500 ms and 2 pixels still make a double click, 501 ms or 3 pixels do
  // not. The last case fails by its class alone.
  const Case cases[] = {
      {kDoubleClickClass, 100, 0, true},  {kDoubleClickClass, 500, 2, true},
      {kDoubleClickClass, 501, 0, false}, {kDoubleClickClass, 100, 3, false},
      {kClassName, 100, 0, false},
  };
  for (const Case& c : cases) {
    WindowSpec window_spec;
    window_spec.class_name = c.cls;
    window_spec.style = ws::kPopup | ws::kVisible;
    window_spec.rect = {0, 0, 300, 300};
    // No time passes between cases: the first click of the fourth case follows the last single
    // click of the third at once and at the same point, yet it must count as a first click because
    // it hits a new window.
    Handle h = create_window(std::move(window_spec));
    pump_pending();
    log.clear();
    inject_click(MouseButton::Left, {50, 50});
    pump_pending();
    clock().advance(c.gap_ms);
    inject_click(MouseButton::Left, {50 + c.dx, 50});
    pump_pending();
    EXPECT_EQ(count(h, msg::kLButtonDblClk), c.double_click ? 1u : 0u)
        << c.cls << " " << c.gap_ms << " " << c.dx;
    // In a double click the second press arrives as kLButtonDblClk in place of kLButtonDown, so
    // one ordinary press is left of the two.
    EXPECT_EQ(count(h, msg::kLButtonDown), c.double_click ? 1u : 2u);
    destroy_window(h);
  }
}

TEST_F(InputFocusTest, TheFrameGetsNonClientMessagesAndRightClicksAskForAContextMenu) {
  Handle top = make_top({100, 100, 400, 300});
  pump_pending();
  log.clear();
  // The point lies 10 pixels below the window's top edge, so the press goes to the frame, with
  // screen coordinates in lparam and the hit code in wparam.
  inject_click(MouseButton::Left, {200, 110});  // on the caption
  inject_click(MouseButton::Right, client_to_screen(top, Point{30, 40}));
  pump_pending();
  auto down = messages_of(top, msg::kNcLButtonDown);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wparam, static_cast<WParam>(kHtCaption));
  EXPECT_EQ(point_of(down[0].lparam), (Point{200, 110}));
  EXPECT_EQ(count(top, msg::kLButtonDown), 0u);
  auto menu = messages_of(top, msg::kContextMenu);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(static_cast<Handle>(menu[0].wparam), top);
  EXPECT_EQ(point_of(menu[0].lparam), client_to_screen(top, Point{30, 40}));
}

TEST_F(InputFocusTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  Handle top = make_top();
  Handle edit = make_child(top, {0, 0, 100, 20});
  set_focus(edit);
  pump_pending();
  log.clear();
  inject_key_down(vk::kShift);
  inject_key_down('A');
  inject_key_up('A');
  inject_key_up(vk::kShift);
  inject_key_down('B');
  inject_key_down('B');  // auto-repeat
  inject_key_up('B');
  inject_key_down(vk::kLeft);
  inject_char(0x00E9);
  // async_key_state follows the injection at once, while key_state follows the messages taken from
  // the queue. So Shift is already up here, and Left is down in the one and still up in the other.
  EXPECT_EQ(async_key_state(vk::kShift) & 0x8000, 0);
  EXPECT_EQ(async_key_state(vk::kLeft) & 0x8000, 0x8000);
  EXPECT_EQ(key_state(vk::kLeft) & 0x8000, 0);  // nothing taken from the queue yet
  pump_pending();
  std::u32string typed;
  for (const Recorded& r : messages_of(edit, msg::kChar))
    typed.push_back(static_cast<char32_t>(r.wparam));
  EXPECT_EQ(typed, U"Abb\u00E9");
  auto downs = messages_of(edit, msg::kKeyDown);
  // Shift, A, B, the repeated B and Left make five; inject_char adds a character without a key
  // press. Index 2 is the first B and index 3 its repeat.
  ASSERT_EQ(downs.size(), 5u);
  EXPECT_EQ(static_cast<uint32_t>(downs[3].lparam) & (1u << 30), 1u << 30);  // repeat: was down
  EXPECT_EQ(static_cast<uint32_t>(downs[2].lparam) & (1u << 30), 0u);
  auto ups = messages_of(edit, msg::kKeyUp);
  // Bits 30 and 31 together read as 3: the key was down before and is now being released.
  EXPECT_EQ(static_cast<uint32_t>(ups[0].lparam) >> 30, 3u);
  EXPECT_EQ(key_state(vk::kLeft) & 0x8000, 0x8000);
  EXPECT_EQ(key_state('B') & 0x8000, 0);
  EXPECT_EQ(count(top, msg::kKeyDown), 0u);
  inject_key_up(vk::kLeft);
  pump_pending();
  EXPECT_EQ(key_state(vk::kLeft) & 0x8000, 0);
}

TEST_F(InputFocusTest, WheelGoesToTheFocusAndClimbsToTheParent) {
  Handle top = make_top();
  Handle view = make_child(top, {0, 0, 100, 100});
  set_focus(view);
  inject_mouse_wheel({10, 10}, -120);
  pump_pending();
  auto wheel = messages_of(view, msg::kMouseWheel);
  ASSERT_EQ(wheel.size(), 1u);
  // The signed turn travels in the high word of wparam, so it must be cast back to 16 bits before
  // comparing; unsigned it would read 65416.
  EXPECT_EQ(static_cast<int16_t>(high_word(wheel[0].wparam)), -120);
  EXPECT_EQ(count(top, msg::kMouseWheel), 1u);  // passed on by the default procedure
}

TEST_F(InputFocusTest, CaretHidingCountsAndPaintingHidesItForThePaint) {
  Handle h = make_top();
  pump_pending();
  EXPECT_FALSE(show_caret(h));
  ASSERT_TRUE(create_caret(h, {1, 16}));
  // A new caret starts hidden and needs one show_caret.
  EXPECT_FALSE(caret_info()->visible());
  EXPECT_TRUE(show_caret(h));
  EXPECT_TRUE(caret_info()->visible());
  EXPECT_FALSE(show_caret(h));  // already shown
  hide_caret(h);
  hide_caret(kNullHandle);
  // Two hides stand against this one show, so the caret stays hidden until the second show below.
  show_caret(h);
  EXPECT_FALSE(caret_info()->visible());
  show_caret(h);
  set_caret_pos({7, 3});
  EXPECT_EQ(caret_pos(), (Point{7, 3}));
  bool visible_in_paint = true;
  handler = [&](Handle w, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m != msg::kPaint) return std::nullopt;
    PaintStruct ps = begin_paint(w);
    visible_in_paint = caret_info()->visible();
    end_paint(w, ps);
    return 0;
  };
  invalidate_rect(h, nullptr, false);
  pump_pending();
  EXPECT_FALSE(visible_in_paint);
  EXPECT_TRUE(caret_info()->visible());
  Handle other = make_top();
  EXPECT_FALSE(hide_caret(other));
  destroy_window(h);
  EXPECT_FALSE(caret_info().has_value());
}

TEST_F(InputFocusTest, WaitCursorsNestAndWinOverTheClassCursor) {
  WindowClass c;
  c.name = "Cursor Pane";
  c.cursor = load_system_cursor(idc::kCross);
  register_class(c);
  WindowSpec window_spec;
  window_spec.class_name = "Cursor Pane";
  window_spec.style = ws::kPopup | ws::kVisible;
  window_spec.rect = {0, 0, 100, 100};
  Handle h = create_window(std::move(window_spec));
  CursorHandle arrow = load_system_cursor(idc::kArrow);
  EXPECT_EQ(load_system_cursor(idc::kArrow), arrow);
  EXPECT_EQ(load_system_cursor(12345), 0u);
  EXPECT_EQ(cursor_id(c.cursor), idc::kCross);
  set_cursor(arrow);
  inject_mouse_move({10, 10});
  pump_pending();
  EXPECT_EQ(current_cursor(), c.cursor);
  // The arrow is showing when the wait begins, and it is what has to come back when the outer
  // object is gone.
  set_cursor(arrow);
  {
    WaitCursor outer;
    EXPECT_EQ(cursor_id(current_cursor()), idc::kWait);
    {
      WaitCursor inner;
      EXPECT_EQ(wait_cursor_depth(), 2);
    }
    // Outside a wait this move would bring up the class cursor, as it did above; here the wait
    // cursor has to hold.
    inject_mouse_move({20, 20});
    pump_pending();
    EXPECT_EQ(cursor_id(current_cursor()), idc::kWait);
    set_cursor(arrow);
    restore_wait_cursor();
    EXPECT_EQ(cursor_id(current_cursor()), idc::kWait);
  }
  EXPECT_EQ(current_cursor(), arrow);
  EXPECT_EQ(wait_cursor_depth(), 0);
  end_wait_cursor();  // unmatched: nothing
  EXPECT_EQ(wait_cursor_depth(), 0);
  destroy_window(h);
  unregister_class("Cursor Pane");
}

TEST_F(InputFocusTest, CaptureChangesTellTheLoser) {
  Handle a = make_top();
  Handle b = make_top();
  EXPECT_EQ(set_capture(a), kNullHandle);
  EXPECT_EQ(set_capture(b), a);
  EXPECT_EQ(static_cast<Handle>(messages_of(a, msg::kCaptureChanged).back().lparam), b);
  destroy_window(b);
  EXPECT_EQ(capture_window(), kNullHandle);
  // Destroying the capturing window releases the capture and still tells that window.
  EXPECT_EQ(count(b, msg::kCaptureChanged), 1u);
}

TEST_F(InputFocusTest, InputWithoutAWindowIsDropped) {
  inject_mouse_move({5, 5});
  inject_key_down('Q');
  EXPECT_EQ(pump_pending(), 0u);
  Message m;
  EXPECT_FALSE(peek_message(m));
  inject_key_up('Q');
  pump_pending();
}

}  // namespace
}  // namespace plat::ui::test
