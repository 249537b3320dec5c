// A request that the X server refuses (here: an event sent to a window that is gone) is written
// down and the program goes on; Xlib's own handling would end the process. Skipped when Xvfb is
// not installed.

#include <gtest/gtest.h>

#include <string>

#include "platform/present/XErrors.h"
#include "platform/present/testsupport/DesktopDriver.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>

namespace plat::present::test {
namespace {

TEST(XErrors, ARefusedRequestIsWrittenDownAndTheProgramGoesOn) {
  if (!testsupport::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testsupport::VirtualDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(&why)) << why;
  Display* x = display.x();
  install_x_error_logging();

  Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, gone);
  const unsigned long before = x_errors_handled();
  testing::internal::CaptureStderr();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  XSendEvent(x, gone, False, NoEventMask, &event);
  XSync(x, False);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(x_errors_handled(), before + 1);
  EXPECT_NE(written.find("refused request 25.0"), std::string::npos) << written;

  // On a quiet connection the same error is handled without a word.
  set_quiet_x_connection(x);
  testing::internal::CaptureStderr();
  XSendEvent(x, gone, False, NoEventMask, &event);
  XSync(x, False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(x_errors_handled(), before + 2);
  set_quiet_x_connection(nullptr);
}

}  // namespace
}  // namespace plat::present::test
