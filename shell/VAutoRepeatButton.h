#pragma once
// A push button that repeats its command while it is held down: the parent gets the command at
// the press, again after the first delay and then at the repeat rate while the mouse stays over
// the pressed button, until the button is released. The release itself reports no click. The
// time bar's step buttons are made of it.
//
// The repeats run on the window timers, so they follow the current clock. User-interface
// thread only.

#include <cstdint>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/fw/Wnd.h"

class VAutoRepeatButton : public plat::fw::Wnd {
 public:
  static constexpr uint32_t kFirstTimer = 1;
  static constexpr uint32_t kRepeatTimer = 2;

  bool Create(std::string_view text, uint32_t style, const plat::Rect& rect, plat::Handle parent,
              uint32_t id);

  uint32_t RepeatRate() const { return repeat_rate_; }
  uint32_t FirstDelay() const { return first_delay_; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void SendCommand();
  void StopTimer();

  uint32_t repeat_rate_ = 20;   // per second
  uint32_t first_delay_ = 500;  // milliseconds
  uintptr_t timer_ = 0;         // the running timer's id, 0 when none
  bool first_tick_ = false;
};
