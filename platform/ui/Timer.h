#pragma once
// Timers by (window, id). A due timer produces one kTimer message when the queue has nothing
// else to give; there is never more than one pending message per timer, so a late loop sees one
// message, not a burst. With a callback, dispatching the message calls the callback instead of
// the window procedure. A timer without a window gets an id of its own and posts to its thread.
//
// Timers belong to the thread that set them, and run on the current clock (plat::clock()): in
// tests, the manual clock moved by VirtualTime.

#include <cstddef>
#include <cstdint>

#include "platform/ui/Message.h"

namespace plat::ui {

using TimerProc = void (*)(Handle window, uint32_t message, uintptr_t id, uint32_t time);

// Sets or resets the timer (window, id) to fire every period_ms (at least 10 ms). Returns the
// timer's id (a new one when window is 0), 0 when the window is not a window of this thread.
uintptr_t set_timer(Handle window, uintptr_t id, uint32_t period_ms, TimerProc callback = nullptr);
bool kill_timer(Handle window, uintptr_t id);
// Timers of all threads alive now.
size_t timer_count();

}  // namespace plat::ui
