// Another program drags a file over the viewer's window and goes away before the viewer has
// answered (its drag window destroyed right after it said where the pointer is). The viewer's
// answer (the drag-and-drop status it sends to the source's window) then reaches a window that is
// gone: the X server refuses it. That refusal is written down and the program goes on; a drop from
// a source that stays is still taken afterwards. Skipped when Xvfb is not installed.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/present/testsupport/DesktopDriver.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>

namespace plat::present::test {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A drag source: a window of its own that announces a file list to the target and says where the
// pointer is; the target answers with a status message sent to this window.
class DragSource {
 public:
  DragSource(Display* d, Window target) : d_(d), target_(target) {
    source_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d_, atom("XdndSelection"), source_, CurrentTime);
  }
  Window window() const { return source_; }
  void enter_and_move(int screen_x, int screen_y) {
    send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
    send("XdndPosition", 0, (static_cast<long>(screen_x) << 16) | screen_y, CurrentTime,
         static_cast<long>(atom("XdndActionCopy")));
  }
  void leave() { send("XdndLeave", 0, 0, 0, 0); }
  void destroy() {
    XDestroyWindow(d_, source_);
    XSync(d_, False);
  }
  // Waits for the target's status answer; whether it came.
  bool answered() {
    const auto deadline = ts::Clock::now() + ts::kPatience;
    while (ts::Clock::now() < deadline) {
      if (!XPending(d_)) {
        pollfd p{ConnectionNumber(d_), POLLIN, 0};
        ::poll(&p, 1, 50);
        continue;
      }
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == ClientMessage && e.xclient.window == source_ &&
          e.xclient.message_type == atom("XdndStatus"))
        return true;
    }
    return false;
  }

 private:
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }
  void send(const char* message, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = atom(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source_);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d_, target_, False, NoEventMask, &e);
    XFlush(d_);
  }

  Display* d_;
  Window target_;
  Window source_ = 0;
};

TEST(DropSourceGone, TheAnswerToAGoneDragSourceIsRefusedWrittenDownAndTheProgramGoesOn) {
  if (!ts::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ts::VirtualDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(&why)) << why;
  const fs::path home = fs::temp_directory_path() / ("drop-source-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  ts::ProgramSetup setup;
  setup.home = home;
  setup.errors = home / "stderr.txt";
  auto program = std::make_unique<ts::Program>(VALDRINVIEWER_PROGRAM_PATH, display.name(), setup);
  ts::Screen screen(display.x());
  std::optional<ts::Place> main;
  ASSERT_TRUE(screen.eventually(
      [&] { return (main = screen.window_titled("ValdrinViewer")).has_value(); }));
  const int x = main->x + main->width / 2, y = main->y + main->height / 2;

  // The source says where the pointer is and is gone before the viewer answers.
  DragSource gone(display.x(), main->window);
  const Window gone_window = gone.window();
  gone.enter_and_move(x, y);
  gone.destroy();
  char resource[32];
  std::snprintf(resource, sizeof resource, "0x%lx", static_cast<unsigned long>(gone_window));
  // 25 is the X protocol's SendEvent request.
  EXPECT_TRUE(screen.eventually([&] {
    const std::string written = read_file(setup.errors);
    return written.find("refused request 25.0") != std::string::npos &&
           written.find(resource) != std::string::npos;
  })) << "the refused answer to the gone source was not written down: "
      << read_file(setup.errors);
  ASSERT_TRUE(program->running()) << "the program ended on the refused request";

  // A source that stays is answered as before.
  DragSource stays(display.x(), main->window);
  stays.enter_and_move(x, y);
  EXPECT_TRUE(stays.answered()) << "the program did not answer the next drag";
  stays.leave();
  stays.destroy();

  ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
  std::optional<int> status = program->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  program.reset();
  fs::remove_all(home);
}

}  // namespace
}  // namespace plat::present::test
