#include "platform/present/XErrors.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>

namespace plat::present {

namespace {

std::atomic<Display*> g_quiet{nullptr};
std::atomic<unsigned long> g_handled{0};

int log_x_error(Display* display, XErrorEvent* error) {
  g_handled.fetch_add(1);
  if (display == g_quiet.load()) return 0;
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr,
               "present: the X server refused request %u.%u (%s) on resource 0x%lx; going on\n",
               static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
               text, static_cast<unsigned long>(error->resourceid));
  return 0;
}

// The display server went away: nothing can be shown or asked any more. Xlib's own handling ends
// the program through exit() on the thread that noticed, and each connection notices on its own
// (the frames', the clipboard's): the second exit() runs the program's teardown again while the
// first is under way, which corrupts the heap. One line is written, once, and the process ends
// at once, without a teardown that would talk to the server again.
int end_on_lost_display(Display*) {
  static std::atomic<bool> written{false};
  if (!written.exchange(true)) {
    static constexpr char kLine[] =
        "present: the connection to the X display was lost; the program ends\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  }
  std::fflush(nullptr);
  ::_exit(1);
}

}  // namespace

void install_x_error_logging() {
  XSetErrorHandler(&log_x_error);
  XSetIOErrorHandler(&end_on_lost_display);
}

void set_quiet_x_connection(_XDisplay* connection) { g_quiet.store(connection); }

unsigned long x_errors_handled() { return g_handled.load(); }

}  // namespace plat::present
