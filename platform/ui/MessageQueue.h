#pragma once
// The message queue of a thread. A thread gets its queue when it first creates a window or asks
// its queue for a message. Messages come out in this order: messages sent from other threads,
// posted messages and input (one queue, in the order they arrived), the quit message, paint
// messages, timer messages.
//
// Thread rules: post_message, post_thread_message and send_message may be called from any
// thread. send_message calls the procedure directly when the window belongs to the calling
// thread; otherwise it hands the message to the window's thread and waits for its result,
// handling messages sent to its own thread meanwhile, so two threads sending to each other do
// not deadlock. Every other call acts on the calling thread's own queue.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/Message.h"

namespace plat::ui {

// Posts to the window's thread and wakes it; window 0 posts to the calling thread itself.
// False when the window is not a window or its thread has no queue any more.
bool post_message(Handle window, uint32_t message, WParam wparam, LParam lparam);
bool post_thread_message(uint32_t thread_id, uint32_t message, WParam wparam, LParam lparam);
// The window procedure's result; 0 when the window is not a window or was destroyed first.
LResult send_message(Handle window, uint32_t message, WParam wparam, LParam lparam);
// True while the calling thread handles a message that another thread sent and waits for.
bool in_send_message();

// Looks for a message for the window (0: any window of the thread, and thread messages) whose
// number lies in [first, last] (0, 0: any). Messages sent from other threads are handled first,
// whatever the filter. kPmRemove takes the message out.
bool peek_message(Message& out, Handle window = kNullHandle, uint32_t first = 0, uint32_t last = 0,
                  uint32_t remove = kPmRemove);
// Waits for a message and takes it: 1 for a message, 0 for kQuit (its code in wparam), -1 when
// waiting could never end (see VirtualTime.h).
int32_t get_message(Message& out, Handle window = kNullHandle, uint32_t first = 0,
                    uint32_t last = 0);
// Waits until something is in the queue; false as get_message's -1.
bool wait_message();
// Turns a key press of a character key into kChar, which comes out next.
bool translate_message(const Message& m);
// Calls the procedure of the message's window (a timer with a callback calls the callback).
LResult dispatch_message(const Message& m);
// Ends the thread's loop: kQuit comes out once no posted message is left.
void post_quit_message(int32_t code);
// Handles everything that is pending now (sent, posted, input, paint, due timers) without
// waiting and without idle work; returns how many messages it handled.
size_t pump_pending();

// The time and mouse position of the last message taken from the queue.
uint32_t message_time();
Point message_pos();

// A message number from 0xC000 up for a name; the same name (any ASCII case) always gives the
// same number in this process, and clipboard formats share these numbers. 0 for an empty name.
uint32_t register_window_message(std::string_view name);

}  // namespace plat::ui
