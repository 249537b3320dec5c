/*
 * Starts real child processes, mostly through /bin/sh, and checks what the wrapper reports about
 * them: exit code, ending signal, start error and the entry in the system's process list. The
 * usual path is to start, check started(), wait, and then read exit_code(), which has no value
 * while the child still runs. A normal exit and a kill both end the wait with kSignalled, so the
 * tests read term_signal() to tell them apart. Files and scripts live in the fixture's home
 * folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/Process.h"
#include "platform/sys/ProcessList.h"
#include "platform/sys/tests/WaitBound.h"
#include "platform/testkit/Fixture.h"

namespace plat::sys {
namespace {

class ProcessTest : public testkit::Fixture {};

using test::kLong;

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ProcessTest, ReportsTheExitCode) {
  // 255 is the largest status a child can hand back, because the system keeps just the low eight
  // bits of the exit value.
  for (int code : {0, 7, 255}) {
    Process p = Process::start("/bin/sh", {"-c", "exit " + std::to_string(code)});
    ASSERT_TRUE(p.started()) << p.start_error();
    EXPECT_NE(p.id(), 0u);
    EXPECT_EQ(p.wait(kLong), WaitStatus::kSignalled);
    EXPECT_EQ(p.exit_code(), code);
    EXPECT_EQ(p.term_signal(), 0);
    EXPECT_EQ(p.wait(0), WaitStatus::kSignalled) << "an ended process stays ended";
  }
}

// The arguments reach the program one by one, as given: no shell sees them.
TEST_F(ProcessTest, PassesArgumentsExactlyInTheWorkingFolder) {
  // Each entry would change if a shell parsed it: "a b" would split, $HOME and * would expand, and
  // the empty argument would vanish.
  const std::vector<std::string> given = {"a b", "$HOME", "*", "x;rm -rf y", "\"q\"", "", "'"};
  // The trailing "sh" becomes $0, so the given arguments start at $1 and "$@" yields exactly them.
  // printf repeats its format for each argument, which writes one line apiece below the folder
  // printed by pwd.
  std::vector<std::string> arguments = {"-c", "pwd > out.txt; printf '%s\\n' \"$@\" >> out.txt",
                                        "sh"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  Process p = Process::start("/bin/sh", arguments, home().path());
  ASSERT_TRUE(p.started()) << p.start_error();
  ASSERT_EQ(p.wait(kLong), WaitStatus::kSignalled);
  ASSERT_EQ(p.exit_code(), 0);

  std::string expected = home().path() + "\n";
  for (const std::string& a : given) expected += a + "\n";
  EXPECT_EQ(read_file(home().file("out.txt")), expected);
}

TEST_F(ProcessTest, FindsABareNameOnThePath) {
  Process p = Process::start("sh", {"-c", "exit 3"});
  ASSERT_TRUE(p.started()) << p.start_error();
  EXPECT_EQ(p.wait(kLong), WaitStatus::kSignalled);
  EXPECT_EQ(p.exit_code(), 3);
}

TEST_F(ProcessTest, RelativeProgramIsTakenFromTheCallersFolder) {
  const std::string script = home().write_file("tools/run.sh", "#!/bin/sh\nexit 4\n");
  chmod(script.c_str(), 0755);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(home().path().c_str()), 0);
  Process p = Process::start("tools/run.sh", {}, "/");
  // The working folder belongs to the whole process, so it is put back before the start is
  // checked; a failed start would otherwise leave later tests in the home folder.
  ASSERT_EQ(chdir(here), 0);
  ASSERT_TRUE(p.started()) << p.start_error();
  EXPECT_EQ(p.wait(kLong), WaitStatus::kSignalled);
  EXPECT_EQ(p.exit_code(), 4);
}

TEST_F(ProcessTest, StartFailuresSayWhy) {
  const std::string not_executable = home().write_file("plain.txt", "text");
  // The third row names a program that exists, so its ENOENT can only come from the folder. The
  // last row exists but lacks execute permission, hence EACCES.
  const struct {
    std::string program;
    std::string folder;
    int error;
  } cases[] = {
      {home().file("missing"), "", ENOENT},
      {"korvath-no-such-program", "", ENOENT},
      {"/bin/sh", home().file("no-such-folder"), ENOENT},
      {not_executable, "", EACCES},
  };
  for (const auto& c : cases) {
    Process p = Process::start(c.program, {}, c.folder);
    EXPECT_FALSE(p.started()) << c.program;
    EXPECT_EQ(p.start_error(), c.error) << c.program;
    EXPECT_EQ(p.id(), 0u);
    EXPECT_EQ(p.wait(0), WaitStatus::kFailed);
    EXPECT_FALSE(p.exit_code().has_value());
    EXPECT_FALSE(p.terminate());
  }
}

TEST_F(ProcessTest, WaitTimesOutWhileRunningAndTerminateEndsIt) {
  // exec turns the shell into sleep within the same process, so the kill hits sleep itself and
  // leaves no orphan behind.
  Process p = Process::start("/bin/sh", {"-c", "exec sleep 60"});
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait(0), WaitStatus::kTimeout);
  EXPECT_EQ(p.wait(10), WaitStatus::kTimeout);
  EXPECT_FALSE(p.exit_code().has_value());
  EXPECT_TRUE(p.terminate());
  EXPECT_EQ(p.wait(kLong), WaitStatus::kSignalled);
  EXPECT_EQ(p.term_signal(), SIGKILL);
  // A child ended by a signal reports 128 plus the signal number; SIGKILL is 9, which gives 137.
  EXPECT_EQ(p.exit_code(), 128 + SIGKILL);
  EXPECT_FALSE(p.terminate()) << "already reaped";
}

TEST_F(ProcessTest, MovedProcessKeepsTheChild) {
  Process first = Process::start("/bin/sh", {"-c", "exit 9"});
  Process second = std::move(first);
  // Reading the moved-from object is intended: it must look like one that was not started.
  EXPECT_FALSE(first.started());
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.wait(kLong), WaitStatus::kSignalled);
  EXPECT_EQ(second.exit_code(), 9);
}

TEST_F(ProcessTest, ListShowsThisProcessAndItsChild) {
  Process child = Process::start("/bin/sh", {"-c", "exec sleep 60"});
  ASSERT_TRUE(child.started());
  // The child may still be the shell for a moment before it becomes sleep.
  const std::vector<ProcessEntry> list = list_processes();
  ASSERT_FALSE(list.empty());
  // Strictly rising ids also rule out duplicates.
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].id, list[i].id);

  const ProcessEntry* self = nullptr;
  const ProcessEntry* started = nullptr;
  for (const ProcessEntry& e : list) {
    if (e.id == current_process_id()) self = &e;
    if (e.id == child.id()) started = &e;
  }
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->parent_id, static_cast<uint32_t>(getppid()));
  EXPECT_EQ(self->path, program_path());
  // This name has 18 characters, more than the 15 bytes the kernel keeps as a process's short
  // name, so it cannot come from there alone.
  EXPECT_EQ(self->name, "platform_sys_tests");
  EXPECT_GE(self->thread_count, 1u);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->parent_id, current_process_id());
  EXPECT_TRUE(started->name == "sleep" || started->name == "sh" || started->name == "dash")
      << started->name;

  // The child would otherwise sleep on for a minute; the wait collects it after the kill.
  child.terminate();
  child.wait(kLong);
}

}  // namespace
}  // namespace plat::sys
