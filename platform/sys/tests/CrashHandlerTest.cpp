// The crash handler in real crashes. Each crash happens in a child process of the test (a death
// test); the reporter is a small shell script that records its arguments and exits with the code
// the test chose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sys/AlternateSignalStack.h"
#include "platform/sys/CrashHandler.h"
#include "platform/sys/Thread.h"
#include "platform/testkit/Fixture.h"

namespace plat::sys {
namespace {

// What the program's own formatter passes on: process id, the fault record's address, the
// faulting thread's id and the value given at installation.
void format_like_the_program(const CrashInfo& info, CrashArguments& args, void* context) {
  // The order fixes the lines of the record: the script's own path comes first, then these four
  // values.
  args.add_format("%u", info.process_id);
  args.add_format("0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.info)));
  args.add_format("%u", info.thread_id);
  args.add_format("%d", *static_cast<const int*>(context));
}

// Reaches the formatter by pointer through formatter_context, so it must still exist at the time
// of the crash; a namespace-scope constant does.
const int kInstalledValue = 1;

class CrashHandlerTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    testkit::Fixture::SetUp();
    // Forked without exec: the child shares the reporter script and folder the parent made.
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  // A reporter that writes its arguments, one a line, next to itself and exits with the code.
  std::string write_reporter(int exit_code) {
    // The script prints $0 before its arguments, so a complete record has five lines: the path and
    // the four values from format_like_the_program. Each run overwrites the previous record.
    const std::string script = home().write_file(
        "bin/reporter", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + record() + "\"\nexit " +
                            std::to_string(exit_code) + "\n");
    // The handler starts the script as a program, which needs execute permission.
    chmod(script.c_str(), 0755);
    return script;
  }
  std::string record() const { return home().file("bin/arguments.txt"); }

  // Gives an empty list when there is no record, so tests check the size before they index it.
  std::vector<std::string> recorded_arguments() const {
    std::ifstream in(record());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  CrashHandlerSettings settings(const std::string& reporter) const {
    CrashHandlerSettings s;
    s.reporter_path = reporter;
    s.formatter = format_like_the_program;
    s.formatter_context = const_cast<int*>(&kInstalledValue);
    s.message_fd = 2;  // where a death test can see it
    // The messages are formats for the handler to fill in; the tests match the finished text on
    // stderr.
    s.start_failed_message = "Failed to create process, error was %08X\n";
    s.wait_failed_message = "Failed to wait for process ID %d, error was 0x%08X\n";
    s.exit_code_message = "Exit code for process ID %d was %d\n";
    return s;
  }
};

// The address is volatile so that the compiler cannot see a constant bad pointer and drop or
// replace the write. The sanitizers are off here because they would report the access themselves
// before the signal is raised.
__attribute__((no_sanitize("address", "undefined"), noinline)) void write_to_unmapped_page() {
  volatile uintptr_t address = 64;
  *reinterpret_cast<volatile int*>(address) = 1;
}

volatile bool g_never = false;  // gives the recursion below an exit the compiler cannot rule out

// Each call uses at least 4 KiB, so an 8 MiB stack is gone within 2048 calls. The addition after
// the recursive call keeps it from becoming a loop that uses no more stack, and the volatile frame
// keeps the array from being optimized away.
__attribute__((noinline)) int overflow_stack(volatile char* previous) {
  if (g_never) return 0;
  volatile char frame[4096];
  frame[0] = previous != nullptr ? previous[0] : 1;
  return overflow_stack(frame) + frame[1];
}

// Causes a real abort and a real bad write for two of the signals and raises the others directly.
// If the call came back, the statement of the death test would end normally and the test would
// fail.
void crash_by(int signal_number) {
  switch (signal_number) {
    case SIGABRT:
      abort();
    case SIGSEGV:
      write_to_unmapped_page();
      break;
    default:
      raise(signal_number);
  }
}

TEST_F(CrashHandlerTest, ReporterGetsTheFormattedCommandLine) {
  const std::string reporter = write_reporter(0);
  EXPECT_EXIT(
      {
        install_crash_handler(settings(reporter));
        abort();
      },
      testing::ExitedWithCode(1), "");

  // Read in the parent: the child's reporter wrote to the folder both share.
  const std::vector<std::string> args = recorded_arguments();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0], reporter);
  const long crashed = std::strtol(args[1].c_str(), nullptr, 10);
  EXPECT_GT(crashed, 0);
  EXPECT_NE(crashed, static_cast<long>(getpid())) << "the child crashed, not the test";
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix;
  // the next check wants digits after it.
  EXPECT_EQ(args[2].rfind("0x", 0), 0u);
  EXPECT_GT(args[2].size(), 2u);
  // On Linux the main thread's id equals the process id.
  EXPECT_EQ(args[3], args[1]) << "the child's only thread faulted";
  // The installed value, read through the context pointer and printed with %d.
  EXPECT_EQ(args[4], "1");
}

// Exit code 0 from the reporter ends the program with 1; any other ends it by the signal after
// a line that names the code.
TEST_F(CrashHandlerTest, ProcessEndsAsTheReportersExitCodeSays) {
  for (int signal_number : {SIGABRT, SIGFPE, SIGSEGV, SIGBUS, SIGILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string handled = write_reporter(0);
    EXPECT_EXIT(
        {
          install_crash_handler(settings(handled));
          crash_by(signal_number);
        },
        testing::ExitedWithCode(1), "");
    // Shows that the reporter really ran and that the child did not end with 1 for some other
    // reason.
    EXPECT_EQ(recorded_arguments().size(), 5u);

    // Replaces the script at the same path, so it must be written after the first death test has
    // finished.
    const std::string declined = write_reporter(5);
    EXPECT_EXIT(
        {
          install_crash_handler(settings(declined));
          crash_by(signal_number);
        },
        testing::KilledBySignal(signal_number), "Exit code for process ID [0-9]+ was 5");
  }
}

TEST_F(CrashHandlerTest, SuccessExitCodeIsTheCallers) {
  const std::string reporter = write_reporter(0);
  CrashHandlerSettings s = settings(reporter);
  // Differs from the 1 that the other tests expect, so the exit code proves that the setting was
  // used.
  s.success_exit_code = 3;
  EXPECT_EXIT(
      {
        install_crash_handler(s);
        raise(SIGFPE);
      },
      testing::ExitedWithCode(3), "");
}

// No file is written at this path, so starting it fails with ENOENT, which is 2 on Linux and which
// %08X prints as 00000002. With no reporter to decide, the program ends by its own signal.
TEST_F(CrashHandlerTest, MissingReporterIsReportedAndTheSignalRaisedAgain) {
  const std::string missing = home().file("bin/no-reporter");
  EXPECT_EXIT(
      {
        install_crash_handler(settings(missing));
        abort();
      },
      testing::KilledBySignal(SIGABRT), "Failed to create process, error was 00000002");
}

// With the normal stack used up, the kernel has no room there for a handler's frame and would kill
// the process at once. A record of five lines shows that the handler ran on other memory.
TEST_F(CrashHandlerTest, RunsOnTheAlternateStackAfterAStackOverflow) {
  const std::string reporter = write_reporter(0);
  EXPECT_EXIT(
      {
        install_crash_handler(settings(reporter));
        overflow_stack(nullptr);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(recorded_arguments().size(), 5u);
}

// An alternate stack belongs to one thread, so an overflow on the worker tests the one that Thread
// sets up, not the main thread's. The main thread sits in join until the handler ends the process.
TEST_F(CrashHandlerTest, CrashOnAStartedThreadNamesThatThread) {
  const std::string reporter = write_reporter(0);
  EXPECT_EXIT(
      {
        install_crash_handler(settings(reporter));
        Thread worker("worker");
        worker.start([] { overflow_stack(nullptr); });
        worker.join(kInfinite);
      },
      testing::ExitedWithCode(1), "");
  const std::vector<std::string> args = recorded_arguments();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_NE(args[3], args[1]) << "the worker faulted, not the main thread";
}

// Thread's run function is noexcept, so the exception leads to std::terminate, which by default
// calls abort; the handler then sees SIGABRT.
TEST_F(CrashHandlerTest, ExceptionLeavingAThreadsBodyReachesTheHandler) {
  const std::string reporter = write_reporter(0);
  EXPECT_EXIT(
      {
        install_crash_handler(settings(reporter));
        Thread worker("thrower");
        worker.start([] { throw std::runtime_error("unhandled in a worker"); });
        worker.join(kInfinite);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(recorded_arguments().size(), 5u);
}

// Installs in the test process itself and not in a child, so a refused install must leave nothing
// behind for later tests.
TEST_F(CrashHandlerTest, UnusableSettingsInstallNothing) {
  CrashHandlerSettings no_reporter = settings("");
  EXPECT_FALSE(install_crash_handler(no_reporter));
  CrashHandlerSettings no_signals = settings(write_reporter(0));
  no_signals.signals.clear();
  EXPECT_FALSE(install_crash_handler(no_signals));
  CrashHandlerSettings bad_signal = settings(write_reporter(0));
  // SIGKILL can never have a handler, so the install has to fail. SIGSEGV stands first so that its
  // handler may already be changed by then, which gives the comparison below something to find.
  bad_signal.signals = {SIGSEGV, SIGKILL};
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  EXPECT_FALSE(install_crash_handler(bad_signal));
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction),
            reinterpret_cast<void*>(before.sa_sigaction))
      << "a failed install leaves the handlers it had changed as they were";
}

// Compares the handler for SIGFPE before, during and after; putting the old one back also keeps
// this process clear for other tests.
TEST_F(CrashHandlerTest, UninstallPutsBackThePreviousHandlers) {
  struct sigaction before {};
  sigaction(SIGFPE, nullptr, &before);
  ASSERT_TRUE(install_crash_handler(settings(write_reporter(0))));
  struct sigaction during {};
  sigaction(SIGFPE, nullptr, &during);
  EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction),
            reinterpret_cast<void*>(before.sa_sigaction));
  // Without this flag the kernel would run the handler on the faulting thread's normal stack, even
  // if an alternate one is set.
  EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
  uninstall_crash_handler();
  struct sigaction after {};
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction),
            reinterpret_cast<void*>(before.sa_sigaction));
}

TEST(AlternateSignalStack, InstallsOnTheCallingThreadAndKeepsALargerOne) {
  Thread t;
  // Alternate stacks are per thread, so the checks run inside the threads and leave their answers
  // here. They are read after both joins, when nothing writes to them any more.
  bool fresh_active = false, kept = false;
  ASSERT_TRUE(t.start([&] {
    // Threads started here already have one; a second object keeps it.
    stack_t current{};
    sigaltstack(nullptr, &current);
    AlternateSignalStack second;
    stack_t after{};
    sigaltstack(nullptr, &after);
    // The same base address before and after means that the second object did not replace the
    // stack.
    kept = second.active() && after.ss_sp == current.ss_sp;
  }));
  ASSERT_TRUE(t.join(10000));
  // A plain std::thread does not pass through Thread's run function, so it gets no alternate stack
  // from there.
  std::thread plain([&] {
    stack_t off{};
    // Turns off any alternate stack the runtime may have given this thread, for instance under a
    // sanitizer, so that the object below finds none to keep and must install its own.
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    AlternateSignalStack stack;
    stack_t now{};
    sigaltstack(nullptr, &now);
    fresh_active = stack.active() && stack.contains(now.ss_sp) && !(now.ss_flags & SS_DISABLE);
  });
  plain.join();
  EXPECT_TRUE(kept);
  EXPECT_TRUE(fresh_active);
}

}  // namespace
}  // namespace plat::sys
