/*
 * Turns window-relative mouse and key actions into injected input, then drains the message queue
 * so their effects are in place when the call returns. Client points become screen points before
 * injection. Actions that press a button go through press_at, which queues without pumping; its
 * callers pump once their sequence is ready.
 */
#include "platform/testkit/DesktopInput.h"

#include <cstdlib>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::testkit {

void DesktopInput::pump() {
  // Bounded, as the queue's own pumping is: a window that never stops repainting fails the test
  // instead of hanging it.
  ui::Message m;
  for (int n = 0; n < 100000 && ui::peek_message(m, kNullHandle, 0, 0, ui::kPmRemove); ++n) {
    // The peek has already taken the quit off the queue, so it is posted again for an outer loop
    // to find; messages behind it stay queued.
    if (m.message == ui::msg::kQuit) {
      ui::post_quit_message(static_cast<int32_t>(m.wparam));
      return;
    }
    if (pre_translate_ && pre_translate_(m)) continue;
    ui::translate_message(m);
    ui::dispatch_message(m);
  }
}

void DesktopInput::move(Handle window, Point client) {
  ui::inject_mouse_move(ui::client_to_screen(window, client));
  pump();
}

// The button, the window and the time already passed are not compared: a right press close to a
// left one also moves the clock.
void DesktopInput::press_at(Point screen, ui::MouseButton button) {
  // A press near the last one within the double-click time would pair with it.
  if (pressed_ && std::abs(screen.x - last_press_.x) <= 2 * ui::kDoubleClickDistance &&
      std::abs(screen.y - last_press_.y) <= 2 * ui::kDoubleClickDistance)
    clock_.advance(ui::kDoubleClickTime + 1);
  ui::inject_mouse_move(screen);
  ui::inject_mouse_down(button, screen);
  pressed_ = true;
  last_press_ = screen;
}

void DesktopInput::click(Handle window, Point client, ui::MouseButton button) {
  const Point screen = ui::client_to_screen(window, client);
  press_at(screen, button);
  ui::inject_mouse_up(button, screen);
  pump();
}

void DesktopInput::press(Handle window, Point client, ui::MouseButton button) {
  press_at(ui::client_to_screen(window, client), button);
  pump();
}

void DesktopInput::release(Handle window, Point client, ui::MouseButton button) {
  ui::inject_mouse_up(button, ui::client_to_screen(window, client));
  pump();
}

void DesktopInput::click_with(uint32_t key, Handle window, Point client, ui::MouseButton button) {
  ui::inject_key_down(key);
  pump();
  click(window, client, button);
  ui::inject_key_up(key);
  pump();
}

// Only the first press goes through press_at. The second is injected directly, since press_at
// would move the clock past the double-click time and split the pair.
void DesktopInput::double_click(Handle window, Point client, ui::MouseButton button) {
  const Point screen = ui::client_to_screen(window, client);
  press_at(screen, button);
  ui::inject_mouse_up(button, screen);
  ui::inject_mouse_down(button, screen);
  ui::inject_mouse_up(button, screen);
  pump();
}

void DesktopInput::drag(Handle window, Point from, Point to, int32_t steps,
                        ui::MouseButton button) {
  const Point start = ui::client_to_screen(window, from);
  const Point end = ui::client_to_screen(window, to);
  press_at(start, button);
  // The press is handled before the first move, so a window that takes the capture on it has it
  // for the whole path.
  pump();
  steps = steps < 1 ? 1 : steps;
  // Multiplying before dividing makes the last step land exactly on the end: from x 10 to 50 in 4
  // steps gives 20, 30, 40, 50.
  for (int32_t i = 1; i <= steps; ++i) {
    ui::inject_mouse_move(
        Point{start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps});
    pump();
  }
  ui::inject_mouse_up(button, end);
  pump();
}

void DesktopInput::wheel(Handle window, Point client, int32_t delta) {
  const Point screen = ui::client_to_screen(window, client);
  ui::inject_mouse_move(screen);
  ui::inject_mouse_wheel(screen, delta);
  pump();
}

void DesktopInput::key(uint32_t virtual_key) {
  ui::inject_key_down(virtual_key);
  ui::inject_key_up(virtual_key);
  pump();
}

void DesktopInput::chord(uint32_t modifier, uint32_t virtual_key) {
  ui::inject_key_down(modifier);
  ui::inject_key_down(virtual_key);
  ui::inject_key_up(virtual_key);
  ui::inject_key_up(modifier);
  pump();
}

void DesktopInput::type(std::string_view text) {
  // Without the cast, a byte above 127 would turn into a huge code where char is signed.
  for (char c : text) ui::inject_char(static_cast<unsigned char>(c));
  pump();
}

}  // namespace plat::testkit
