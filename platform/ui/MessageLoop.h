#pragma once
// The message loop of a user-interface thread, with idle processing, and the modal loops that
// run inside a handler on the same queue.
//
// run(): while the queue is empty, on_idle(0), on_idle(1), ... is called until it returns
// false; then the loop waits. Taking a message for which is_idle_message() answers true starts
// idle processing again at count 0 once the queue is empty. By default timer messages, mouse
// moves (client and non-client), paint messages and the system timer do not restart it.
//
// A class derived from MessageLoop belongs to one thread and lives while its run() runs.

#include <cstddef>
#include <cstdint>

#include "platform/ui/Message.h"

namespace plat::ui {

class MessageLoop {
 public:
  MessageLoop() = default;
  virtual ~MessageLoop() = default;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Runs until kQuit and returns its code; -1 when the queue could never deliver again.
  int32_t run();
  // Takes one message (waiting for it) and handles it; false on kQuit or failure.
  bool pump_message();

  virtual bool on_idle(int32_t count);
  virtual bool is_idle_message(const Message& m);
  // A chance to handle a message before it is translated and dispatched; true consumes it.
  virtual bool pre_translate_message(Message& m);

  // The loop whose run() is running on this thread (innermost), or null.
  static MessageLoop* current();

 private:
  int32_t quit_code_ = 0;
};

// MFC's private idle message for modal windows; its first parameter is the idle count.
constexpr uint32_t kKickIdle = 0x036A;

// Runs a modal loop on the calling thread's queue until end_modal_loop(); timers, posted and
// sent messages keep flowing, and the current MessageLoop's pre_translate_message still applies.
// While the queue is empty the window (when given) gets kKickIdle with counts 0, 1, ... while it
// answers non-zero. A kQuit taken by the loop is posted again and ends it with -1.
int32_t run_modal_loop(Handle window = kNullHandle);
// Ends the innermost modal loop (or the one running for the window) with the result; false when
// there is none. The loop returns after the current handler returns.
bool end_modal_loop(int32_t result, Handle window = kNullHandle);
size_t modal_loop_depth();

}  // namespace plat::ui
