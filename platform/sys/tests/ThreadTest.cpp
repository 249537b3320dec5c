/*
 * Runs real threads and checks starting, naming, joining, priorities and the live thread count.
 * Most tests park the body on a manual-reset event, examine the thread while it is certain to be
 * alive, then set the event and join. The bodies capture locals by reference, so the join also
 * keeps those locals alive long enough. The two tests that give up privileges do so in a forked
 * child, since the change cannot be undone in the test process.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/LiveCounters.h"
#include "platform/sys/Event.h"
#include "platform/sys/Thread.h"
#include "platform/sys/tests/WaitBound.h"
#include "platform/testkit/Fixture.h"

namespace plat::sys {
namespace {

class ThreadTest : public testkit::Fixture {};

using test::kLong;

// Returns an empty string when the file cannot be opened, and drops the newline that ends a comm
// entry.
std::string read_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// No entry named "threads" counts as zero. Callers compare with a value taken beforehand, because
// other threads may be counted too.
size_t live_threads() {
  for (const auto& [name, count] : live_counts()) {
    if (name == "threads") return count;
  }
  return 0;
}

TEST_F(ThreadTest, StartsOnce) {
  std::atomic<int> runs{0};
  Thread t("once");
  EXPECT_FALSE(t.started());
  EXPECT_EQ(t.id(), 0u);
  ASSERT_TRUE(t.start([&] { ++runs; }));
  EXPECT_TRUE(t.started());
  EXPECT_NE(t.id(), 0u) << "the id is known when start returns";
  // A second start is refused and its body does not run, so the counter stays at 1.
  EXPECT_FALSE(t.start([&] { ++runs; }));
  ASSERT_TRUE(t.join(kLong));
  EXPECT_EQ(runs, 1);
}

TEST_F(ThreadTest, KernelSeesTheNameCutTo15Bytes) {
  // In the last row 14 letters and a two-byte character make 16 bytes. A plain cut at 15 would
  // leave half a character, so the whole character goes and 14 bytes remain.
  const struct {
    std::string name;
    std::string kernel;
  } cases[] = {
      {"Receiver", "Receiver"},
      {"CommandListenerAccept",
       "CommandListene"
       "r"},
      // "ä" is two bytes; the cut does not split it.
      {"Empf\xC3\xA4ngerThread1", "Empf\xC3\xA4ngerThrea"},
      {"Datenempf\xC3\xA4nger12", "Datenempf\xC3\xA4nger"},
      {"ABCDEFGHIJKLMN\xC3\xA4", "ABCDEFGHIJKLMN"},
  };
  for (const auto& c : cases) {
    Event stop(Event::kManualReset, false);
    Thread t(c.name);
    // The thread is held here because its folder under /proc/self/task disappears when it ends.
    ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
    EXPECT_EQ(t.name(), c.name);
    // This path is keyed by the kernel's thread id, so id() has to return that number. The object
    // itself keeps the full name; the cut applies to the kernel's copy.
    EXPECT_EQ(read_line("/proc/self/task/" + std::to_string(t.id()) + "/comm"), c.kernel);
    stop.set();
    ASSERT_TRUE(t.join(kLong));
  }
}

TEST_F(ThreadTest, UnnamedThreadKeepsTheProgramsName) {
  Event stop(Event::kManualReset, false);
  Thread t;
  ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
  // On Linux a new thread inherits the name of the thread that created it.
  EXPECT_EQ(read_line("/proc/self/task/" + std::to_string(t.id()) + "/comm"),
            read_line("/proc/self/comm"));
  stop.set();
  ASSERT_TRUE(t.join(kLong));
}

TEST_F(ThreadTest, JoinWaitsOnlyAsLongAsAsked) {
  Event stop(Event::kManualReset, false);
  Thread t("joined");
  EXPECT_FALSE(t.join(0)) << "not started";
  ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
  EXPECT_FALSE(t.join(0));
  EXPECT_FALSE(t.join(10));
  stop.set();
  EXPECT_TRUE(t.join(kLong));
  EXPECT_TRUE(t.join(0)) << "an ended thread stays ended";
}

TEST_F(ThreadTest, DestroyingTheObjectLeavesTheThreadRunning) {
  const size_t before = live_threads();
  // Both events sit outside the inner scope because the body still uses them after the Thread
  // object is gone.
  Event stop(Event::kManualReset, false);
  Event finished(Event::kManualReset, false);
  {
    Thread t("outlives");
    ASSERT_TRUE(t.start([&] {
      stop.wait(kLong);
      finished.set();
    }));
  }
  // The count follows the running thread, not the object that started it.
  EXPECT_EQ(live_threads(), before + 1);
  EXPECT_EQ(finished.wait(0), WaitStatus::kTimeout);
  stop.set();
  EXPECT_EQ(finished.wait(kLong), WaitStatus::kSignalled);
  // The body sets finished before it has fully ended, so the count may drop a little later.
  // Polling for up to ten seconds allows for that gap, which a join would otherwise cover.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (live_threads() > before && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  EXPECT_EQ(live_threads(), before);
}

TEST_F(ThreadTest, TheThreadMayDestroyItsObjectBeforeStartReturns) {
  const size_t before = live_threads();
  // Many rounds, so that the body often destroys the object before start() has returned.
  for (int round = 0; round < 200; ++round) {
    Event gone(Event::kManualReset, false);
    Thread* self = std::make_unique<Thread>("self-owned").release();  // the thread owns it
    // The pointer is copied into the body, which becomes the sole owner and deletes the object.
    // start() may therefore not touch its own members once the thread runs, or it would use freed
    // memory.
    ASSERT_TRUE(self->start([self, &gone] {
      std::unique_ptr<Thread> owned(self);
      owned.reset();
      gone.set();
    }));
    ASSERT_EQ(gone.wait(kLong), WaitStatus::kSignalled);
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (live_threads() > before && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  EXPECT_EQ(live_threads(), before);
}

TEST_F(ThreadTest, JoinFromTheThreadItselfFailsAtOnce) {
  // Starts as true, so the final check passes only if the body ran and stored a false result.
  std::atomic<bool> joined{true};
  Thread t("self");
  // A thread waiting for its own end would hang forever with an infinite timeout, so the join has
  // to be refused instead of waited out.
  ASSERT_TRUE(t.start([&] { joined = t.join(kInfinite); }));
  ASSERT_TRUE(t.join(kLong));
  EXPECT_FALSE(joined);
}

TEST_F(ThreadTest, EndIsWaitableWithOtherObjects) {
  Event stop(Event::kManualReset, false);
  Event unrelated(Event::kManualReset, false);
  Thread t("ending");
  // The end object can be waited on before the start: it counts as not signalled, not as a
  // failure.
  EXPECT_EQ(t.ended().wait(0), WaitStatus::kTimeout);
  ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
  EXPECT_EQ(wait_any({&unrelated, &t.ended()}, 0).status, WaitStatus::kTimeout);
  stop.set();
  const WaitResult r = wait_any({&unrelated, &t.ended()}, kLong);
  EXPECT_EQ(r.status, WaitStatus::kSignalled);
  // The index is the position in the list, where the thread's end comes second.
  EXPECT_EQ(r.index, 1u);
  EXPECT_TRUE(t.join(kLong));
}

TEST_F(ThreadTest, LiveCounterFollowsRunningThreads) {
  const size_t before = live_threads();
  Event stop(Event::kManualReset, false);
  Thread t("counted");
  ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
  EXPECT_EQ(live_threads(), before + 1);
  stop.set();
  ASSERT_TRUE(t.join(kLong));
  // The count is exact as soon as join returns, so no polling is needed here.
  EXPECT_EQ(live_threads(), before);
}

TEST_F(ThreadTest, PriorityNeedsAStartedThreadAndAKnownValue) {
  Thread t("prio");
  EXPECT_FALSE(t.set_priority(kPriorityLowest)) << "before start";
  EXPECT_FALSE(t.priority().has_value());
  Event stop(Event::kManualReset, false);
  ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
  // A new thread runs at its starter's priority (normal, unless the tests run lowered).
  EXPECT_EQ(t.priority(), Thread::current_priority());
  // Values outside the known set are refused, not clamped to the nearest one.
  for (int32_t bad : {3, -3, 7, 100}) EXPECT_FALSE(t.set_priority(bad)) << bad;
  stop.set();
  ASSERT_TRUE(t.join(kLong));
  EXPECT_TRUE(t.set_priority(kPriorityHighest)) << "an ended thread has nothing to change";
  // An ended thread has no priority to read, even though setting one just succeeded.
  EXPECT_FALSE(t.priority().has_value());
}

TEST_F(ThreadTest, LoweringPriorityAlwaysWorks) {
  // A fresh thread for each value makes every lowering start from the starter's priority.
  for (int32_t p : {kPriorityBelowNormal, kPriorityLowest, kPriorityIdle}) {
    Event stop(Event::kManualReset, false);
    Thread t("lower");
    ASSERT_TRUE(t.start([&] { stop.wait(kLong); }));
    EXPECT_TRUE(t.set_priority(p));
    EXPECT_EQ(t.priority(), p);
    stop.set();
    ASSERT_TRUE(t.join(kLong));
  }
}

// Without privileges the kernel refuses a raise; the call still succeeds and the thread keeps
// what it had. Runs in a child process that gives up its privileges first.
TEST_F(ThreadTest, RefusedRaiseStillSucceeds) {
  // The fast style forks and runs the statement directly in the child, without executing the test
  // program again.
  GTEST_FLAG_SET(death_test_style, "fast");
  auto drop_privileges_and_raise = [] {
    // Both the soft and the hard limit go to zero, so the process cannot lift the limit again once
    // it is unprivileged.
    const rlimit no_raise{0, 0};
    setrlimit(RLIMIT_NICE, &no_raise);
    // The groups go before the user id, because after setuid the process no longer has the right
    // to change them.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      // Each step has an exit code of its own, so a failing run shows where it stopped. _exit also
      // skips the exit handlers inherited from the test program.
      _exit(10);
    }
    Event stop(Event::kManualReset, false);
    Thread t("raise");
    if (!t.start([&] { stop.wait(kLong); })) _exit(11);
    // Below normal, or lower still when the tests run lowered: a lowering is always allowed.
    const int32_t low = std::min<int32_t>(Thread::current_priority(), kPriorityBelowNormal);
    if (!t.set_priority(low) || t.priority() != low) _exit(12);
    if (!t.set_priority(kPriorityHighest)) _exit(13);
    // The raise reported success, so the priority has to be read back to see that nothing changed.
    if (t.priority() != low) _exit(14);
    if (!Thread::set_current_priority(kPriorityTimeCritical)) _exit(15);
    stop.set();
    t.join(kLong);
    _exit(0);
  };
  EXPECT_EXIT(drop_privileges_and_raise(), testing::ExitedWithCode(0), "");
}

// A thread the kernel will not create leaves the object unstarted; nothing stops the program.
// Runs in a child process that gives up its privileges and may not start any more threads.
TEST_F(ThreadTest, StartThatTheKernelRefusesReportsFailure) {
  GTEST_FLAG_SET(death_test_style, "fast");
  auto start_without_room = [] {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(10);
    }
    const rlimit none{0, 0};
    // The kernel does not hold root to this limit, which is why the user id is dropped first.
    // Threads count against it like processes, so the next start must fail.
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(11);
    const size_t before = live_threads();
    bool ran = false;
    Thread t("refused");
    if (t.start([&] { ran = true; })) _exit(12);
    // A refused start must look like none at all: no id, nothing to join and a body that did not
    // run.
    if (t.started() || t.id() != 0 || t.join(0) || ran) _exit(13);
    if (live_threads() != before) _exit(14);
    _exit(0);
  };
  EXPECT_EXIT(start_without_room(), testing::ExitedWithCode(0), "");
}

TEST_F(ThreadTest, SleepZeroYields) {
  Thread::sleep(0);
  SUCCEED();
}

}  // namespace
}  // namespace plat::sys
