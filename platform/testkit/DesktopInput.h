#pragma once
// A person's mouse and keys, entered where the desktop's own events enter: the input layer's
// queue (ui::inject_*), which the presenter feeds from the display. Where a press lands, which
// window has the capture or the keyboard, whether two presses make a double click (the window
// class's double-click style, the time and the distance), all follow the rules the desktop's
// input follows; nothing is posted straight to a window. Each action handles what it queued
// before it returns.
//
// Points are given in the client coordinates of the window they are aimed at; the window must be
// shown and uncovered there, as a person's window is. What is queued runs as the program's loop
// runs it: through the program's own look at each message first (its accelerators and key
// rules) when one is given, then translated and dispatched.
//
//   testkit::DesktopInput input(clock(), [&](ui::Message& m) {
//     return app_->pre_translate_message(m);
//   });
//   input.double_click(view->handle(), {120, 40});
//
// Belongs to the user-interface thread of the test.

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/base/Geometry.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"

namespace plat {
class ManualClock;
}

namespace plat::testkit {

class DesktopInput {
 public:
  // The program's look at a message before it is translated and dispatched; true keeps it.
  using PreTranslate = std::function<bool(ui::Message&)>;

  // Separate clicks are taken apart in time on the clock, as a person's are.
  explicit DesktopInput(ManualClock& clock, PreTranslate pre_translate = {})
      : clock_(clock), pre_translate_(std::move(pre_translate)) {}

  void move(Handle window, Point client);
  // A click: press and release at one point, long enough after the last press that it is a
  // click of its own.
  void click(Handle window, Point client, ui::MouseButton button = ui::MouseButton::Left);
  // A click with the key (vk::kShift, vk::kControl) held.
  void click_with(uint32_t key, Handle window, Point client,
                  ui::MouseButton button = ui::MouseButton::Left);
  // The button pressed, and released, alone (a look at what shows while it is down).
  void press(Handle window, Point client, ui::MouseButton button = ui::MouseButton::Left);
  void release(Handle window, Point client, ui::MouseButton button = ui::MouseButton::Left);
  // Two clicks in quick succession at one point.
  void double_click(Handle window, Point client, ui::MouseButton button = ui::MouseButton::Left);
  // Press at `from`, move in steps to `to`, release there.
  void drag(Handle window, Point from, Point to, int32_t steps = 4,
            ui::MouseButton button = ui::MouseButton::Left);
  // The wheel turned by `delta` (120 a notch, positive away from the person) with the pointer
  // over the point; it goes to the window with the keyboard, as the desktop's does.
  void wheel(Handle window, Point client, int32_t delta);
  // A key pressed and released; with a modifier held.
  void key(uint32_t virtual_key);
  void chord(uint32_t modifier, uint32_t virtual_key);
  // Typed text (ASCII), one character at a time, as the desktop's text input delivers it.
  void type(std::string_view text);

  // Handles what is queued, as the program's loop does.
  void pump();

 private:
  void press_at(Point screen, ui::MouseButton button);

  ManualClock& clock_;
  PreTranslate pre_translate_;
  bool pressed_ = false;
  Point last_press_;
};

}  // namespace plat::testkit
