/*
 * Turns one held mouse press into a series of command messages to the parent. window_proc sends
 * the first command on the button-down message and starts the first timer, whose tick replaces it
 * with the repeat timer. Both share timer_, so StopTimer ends whichever one runs on release or
 * destruction.
 */
#include "shell/VAutoRepeatButton.h"

#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VCustomButton.h"

bool VAutoRepeatButton::Create(std::string_view text, uint32_t style, const plat::Rect& rect,
                               plat::Handle parent, uint32_t id) {
  return CreateButtonWindow(*this, text, style, rect, parent, id);
}

void VAutoRepeatButton::SendCommand() {
  const plat::Handle parent = plat::ui::parent_of(handle());
  if (parent == plat::kNullHandle) return;
  plat::ui::send_message(parent, plat::ui::msg::kCommand, static_cast<plat::ui::WParam>(id()),
                         static_cast<plat::ui::LParam>(handle()));
}

void VAutoRepeatButton::StopTimer() {
  if (timer_ != 0) plat::ui::kill_timer(handle(), timer_);
  timer_ = 0;
}

plat::ui::LResult VAutoRepeatButton::window_proc(uint32_t message, plat::ui::WParam wparam,
                                                 plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kLButtonDown:
    // The second press of a quick pair arrives as a double click; it is treated as a new press and
    // passed on as a plain button-down.
    case msg::kLButtonDblClk:
      SendCommand();
      StopTimer();
      timer_ = plat::ui::set_timer(handle(), kFirstTimer, first_delay_);
      first_tick_ = true;
      // The button's own handling: the pressed look and the capture.
      return Wnd::window_proc(msg::kLButtonDown, wparam, lparam);
    case msg::kTimer: {
      const auto state = send(plat::ctl::bm::kGetState);
      // The timer keeps ticking while the button is not pushed; only the commands pause.
      if ((state & plat::ctl::kButtonPushed) != 0) SendCommand();
      // SendCommand runs the parent's code, which may have stopped the timer; then no repeat timer
      // is started.
      if (first_tick_ && timer_ != 0) {
        first_tick_ = false;
        plat::ui::kill_timer(handle(), timer_);
        // A rate of 20 per second gives 1000 / 20 = 50 milliseconds.
        timer_ = plat::ui::set_timer(handle(), kRepeatTimer, 1000 / repeat_rate_);
      }
      return Wnd::window_proc(message, wparam, lparam);
    }
    case msg::kLButtonUp:
      StopTimer();
      // The base class does not see the release, so the capture and the pressed look are undone
      // here.
      if (plat::ui::capture_window() == handle()) plat::ui::release_capture();
      send(plat::ctl::bm::kSetState, 0);
      return 0;
    case msg::kDestroy:
      StopTimer();
      break;
    default:
      break;
  }
  return Wnd::window_proc(message, wparam, lparam);
}
