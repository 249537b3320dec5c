// Another program drags a file over the viewer's window and goes away before the viewer has
// answered (its drag window destroyed right after it said where the pointer is). The viewer's
// answer (the drag-and-drop status it sends to the source's window) then reaches a window that is
// gone: the X server refuses it. That refusal is written down and the program goes on; a drop from
// a source that stays is still taken afterwards. Skipped when Xvfb is not installed.

#include <gtest/gtest.h>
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
#include "platform/present/testsupport/DragSource.h"

namespace plat::present::test {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
  ts::DragSource gone(display.x(), main->window);
  const unsigned long gone_window = gone.window();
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
  ts::DragSource stays(display.x(), main->window);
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
