#pragma once
// Ending a program on a request from outside: SIGTERM (the desktop session, a service manager or
// `kill` ends it) and SIGINT (Ctrl+C in the terminal it was started from). The program ends as on
// a close of its main frame, through the same steps (the reports close, the settings are
// written once, the exit steps run) and with status 0, but nobody is asked anything: whoever sent
// the signal is not at the screen, and a question nobody answers would keep the program from
// ending. So every question while it ends is answered No where No is offered ("Save changes?"):
// nothing is saved that the person did not save, and each such answer is written to stderr.
// Otherwise a question is declined as on a program without a display.
//
// A dialog, message box or menu that is open when the request comes is cancelled first, as with
// Escape. A program that has not ended after some fifty steps of its closing (about five seconds)
// has its message loop ended; one that is still there half a minute later ends at once with
// status 1 when it has stopped working meanwhile (deaf, waiting for something that never comes)
// or has used half a minute of the processor since the request (busy in a loop). One that is
// still working on its ending, slowly on a busy machine, is given more time, at most ten minutes.
// A second signal while it ends ends it at once, as the signal does by default.
//
// The signal handler only writes the signal's number into a pipe; a thread of its own reads it
// and posts the request to the user-interface thread, which does the work in its message loop
// (modal loops included).
//
// Made on the user-interface thread; one at a time in a process.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/HandleTable.h"

namespace plat::present {

// Whether a program still there `waited` after the request, having used `used` of the processor
// since and `used_lately` of it since it was last looked at, is still working on its ending.
bool gets_more_time(std::chrono::nanoseconds waited, std::chrono::nanoseconds used,
                    std::chrono::nanoseconds used_lately);

class EndOnSignal {
 public:
  // Catches the signals from now on; a request waits until watch() is called.
  // `program` starts the lines written to stderr.
  explicit EndOnSignal(std::string program);
  // Gives the signals back to their default handling.
  ~EndOnSignal();
  EndOnSignal(const EndOnSignal&) = delete;
  EndOnSignal& operator=(const EndOnSignal&) = delete;

  // Requests end the program through this frame (its close) from now on.
  void watch(Handle main_frame);
  // The same for the frame the function names when a request is handled, so that a request
  // made while the program starts (a message box about its command line, say) ends it too:
  // watched from the start, before the main frame exists (the function answers kNullHandle
  // until then).
  void watch(std::function<Handle()> main_frame);
  // Whether a request has come and the program is ending.
  bool ending() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace plat::present
