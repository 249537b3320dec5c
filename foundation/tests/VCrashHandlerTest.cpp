// The crash handler in real crashes. Each crash happens in a child process of the test (a death
// test) that stands in for a program installed in a temporary folder; the error-reporting
// program there is a small script that records its arguments and exits with the code the test
// chose. The handler's own lines go to the standard output, which the child sends to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VCrashHandler.h"
#include "foundation/VCrashReporterCommandLine.h"
#include "foundation/VProgramFiles.h"
#include "foundation/VThread.h"
#include "platform/testkit/Fixture.h"

namespace {

class VCrashHandlerTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    plat::testkit::Fixture::SetUp();
    // Forked without exec: the child shares the folder and the reporter the parent made.
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  // The program the child stands in for; the reporter sits beside it.
  std::string program() const { return home().file("bin/korvath"); }
  std::string reporter() const { return home().file("bin/vuxerrorreporting"); }
  std::string record() const { return home().file("arguments.txt"); }
  std::string output() const { return home().file("output.txt"); }

  void write_reporter(int exit_code) const {
    home().write_file("bin/vuxerrorreporting",
                      "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"$$\" > \"" + record() +
                          "\"\nexit " + std::to_string(exit_code) + "\n");
    chmod(reporter().c_str(), 0755);
    unlink(record().c_str());
  }

  // The script records its arguments, then its own process id on the last line.
  std::vector<std::string> recorded_arguments() const {
    std::vector<std::string> lines = lines_of(record());
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
  long reporter_id() const {
    const std::vector<std::string> lines = lines_of(record());
    return lines.empty() ? -1 : std::stol(lines.back());
  }
  std::string written_output() const {
    std::ifstream in(output());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // In the child: the standard output goes to a file the test reads afterwards.
  void send_output_to_file() const {
    const int fd = open(output().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
  }

  static std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

void crash_by(int signal_number) {
  if (signal_number == SIGABRT) abort();
  raise(signal_number);
}

TEST(VProgramFilesTest, MapsTheSystemsNamesToTheInstalledOnes) {
  const struct {
    const char* system_name;
    const char* linux_name;
  } cases[] = {
      {"Korvath.exe", "korvath"},
      {"ValdrinViewer.exe", "valdrinviewer"},
      {"Tessark.dll", "libtessark.so"},
      {"VuxErrorReporting.exe", "vuxerrorreporting"},
      {"VUXERRORREPORTING.EXE", "vuxerrorreporting"},
      {"VuxErrorReporting", ""},
      {"notepad.exe", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VLinuxProgramName(c.system_name), c.linux_name) << c.system_name;
  }
  EXPECT_EQ(VProgramFiles().size(), 4u);
}

TEST_F(VCrashHandlerTest, ReporterBesideTheProgramGetsTheCrashReport) {
  write_reporter(0);
  EXPECT_EXIT(
      {
        VCrashHandler::InstallCrashHandlerFor(program(), 1);
        abort();
      },
      testing::ExitedWithCode(1), "");

  const std::vector<std::string> args = recorded_arguments();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0], reporter());
  // The same arguments the system's command line is made of.
  VCrashReport report;
  report.process_id = static_cast<uint32_t>(std::stoul(args[1]));
  report.exception_address = std::stoull(args[2], nullptr, 16);
  report.thread_id = static_cast<uint32_t>(std::stoul(args[3]));
  report.install_value = 1;
  EXPECT_EQ(args, VCrashReporterArguments(reporter(), report));
  EXPECT_NE(report.process_id, static_cast<uint32_t>(getpid()))
      << "the child crashed, not the test";
  EXPECT_NE(report.exception_address, 0u);
  EXPECT_EQ(report.thread_id, report.process_id) << "the child's only thread faulted";
}

// SIGFPE and abort, and the faults the system would meet as exceptions, all reach the reporter;
// its exit code 0 ends the program with 1, any other ends it by the fault after a line that
// names the code.
TEST_F(VCrashHandlerTest, ProgramEndsAsTheReportersExitCodeSays) {
  for (int signal_number : {SIGABRT, SIGFPE, SIGSEGV, SIGILL, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal_number));
    write_reporter(0);
    EXPECT_EXIT(
        {
          send_output_to_file();
          VCrashHandler::InstallCrashHandlerFor(program(), 1);
          crash_by(signal_number);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(recorded_arguments().size(), 5u);
    EXPECT_EQ(written_output(), "");

    write_reporter(5);
    EXPECT_EXIT(
        {
          send_output_to_file();
          VCrashHandler::InstallCrashHandlerFor(program(), 1);
          crash_by(signal_number);
        },
        testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(recorded_arguments().size(), 5u);
    EXPECT_EQ(written_output(),
              "Exit code for process ID " + std::to_string(reporter_id()) + " was 5\n");
  }
}

TEST_F(VCrashHandlerTest, MissingReporterIsReportedWithTheSystemsError) {
  EXPECT_EXIT(
      {
        send_output_to_file();
        VCrashHandler::InstallCrashHandlerFor(program(), 1);
        raise(SIGFPE);
      },
      testing::KilledBySignal(SIGFPE), "");
  EXPECT_EQ(written_output(), "Failed to create process, error was 00000002\n");
}

TEST_F(VCrashHandlerTest, FaultOnAWorkerThreadNamesThatThread) {
  write_reporter(0);
  class Faulting : public VThread {
   public:
    Faulting() : VThread("Receiver") {}
    ~Faulting() override { Join(kVInfinite); }

   protected:
    void Run() override { abort(); }
  };
  EXPECT_EXIT(
      {
        VCrashHandler::InstallCrashHandlerFor(program(), 7);
        Faulting worker;
        worker.Start();
        worker.Join(kVInfinite);
      },
      testing::ExitedWithCode(1), "");
  const std::vector<std::string> args = recorded_arguments();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_NE(args[3], args[1]) << "the worker faulted, not the main thread";
  EXPECT_EQ(args[4], "7") << "the value given at installation";
}

TEST_F(VCrashHandlerTest, ProgramPathMustBeAbsolute) {
  EXPECT_FALSE(VCrashHandler::InstallCrashHandlerFor("", 1));
  EXPECT_FALSE(VCrashHandler::InstallCrashHandlerFor("bin/korvath", 1));
}

}  // namespace
