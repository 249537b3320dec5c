#include "platform/present/XErrors.h"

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

}  // namespace

void install_x_error_logging() { XSetErrorHandler(&log_x_error); }

void set_quiet_x_connection(_XDisplay* connection) { g_quiet.store(connection); }

unsigned long x_errors_handled() { return g_handled.load(); }

}  // namespace plat::present
