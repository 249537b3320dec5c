// The thread and lock classes the worker threads use. Waits that must block use real wait
// objects with long limits; nothing sleeps to let time pass.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/VCriticalSection.h"
#include "foundation/VEvent.h"
#include "foundation/VMutex.h"
#include "foundation/VSemaphore.h"
#include "foundation/VThread.h"
#include "platform/base/LiveCounters.h"
#include "platform/sys/Thread.h"
#include "platform/testkit/Fixture.h"

namespace {

// Limit for waits that a signal should end. Such a wait returns as soon as its object is
// signalled, so the full length is spent only when something hangs.
constexpr uint32_t kLong = 10000;

class ThreadsAndLocksTest : public plat::testkit::Fixture {};

// A thread whose work is a function given by the test.
class FunctionThread : public VThread {
 public:
  // Only stores the name and the work; the test still has to call Start. The work gets this object
  // by reference and runs on the new thread.
  explicit FunctionThread(std::string name, std::function<void(FunctionThread&)> work = {})
      : VThread(std::move(name)), work_(std::move(work)) {}
  // Ends the thread before the function goes, as every subclass must.
  ~FunctionThread() override { Finish(); }

  // Atomic because the new thread increments it while the test owns the object; the tests read it
  // after Join.
  std::atomic<int> runs{0};

 protected:
  void Run() override {
    ++runs;
    // Work is optional, and calling an empty std::function would throw on the worker thread.
    if (work_) work_(*this);
  }

 private:
  std::function<void(FunctionThread&)> work_;
};

// The result of the call is not checked: the buffer starts zeroed, so a failure gives an empty
// string. Linux limits thread names to 16 bytes with the terminator, so 32 is enough.
std::string current_thread_name() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Searches the live counters for the entry called "threads". No such entry counts as zero, so
// callers need not tell the two apart.
size_t live_threads() {
  for (const auto& [name, count] : plat::live_counts()) {
    if (name == "threads") return count;
  }
  return 0;
}

// Waits, bounded, until the condition holds: for states that a real thread reaches on its own.
bool eventually(const std::function<bool()>& condition) {
  // Up to 10000 checks with a Sleep(1) after each, then one more, so a condition that turns true
  // during the last sleep still counts. The condition runs on the calling thread and must read
  // only state that is safe to read while other threads change it.
  for (int i = 0; i < 10000; ++i) {
    if (condition()) return true;
    VThread::Sleep(1);
  }
  return condition();
}

TEST_F(ThreadsAndLocksTest, StartRunsOneThreadOnce) {
  FunctionThread thread("Receiver");
  EXPECT_EQ(thread.GetHandle(), nullptr);
  EXPECT_EQ(thread.GetId(), 0u);
  EXPECT_FALSE(thread.Join(0)) << "nothing to wait for before Start";

  ASSERT_TRUE(thread.Start());
  EXPECT_NE(thread.GetHandle(), nullptr);
  EXPECT_NE(thread.GetId(), 0u);
  EXPECT_FALSE(thread.Start()) << "a second Start does nothing";
  // Kept from before Join, to show below that the id outlives the thread's end. The run count of 1
  // then shows that the refused second Start launched nothing.
  const uint32_t id = thread.GetId();
  ASSERT_TRUE(thread.Join(kLong));
  EXPECT_EQ(thread.runs, 1);
  EXPECT_EQ(thread.GetId(), id);
}

TEST_F(ThreadsAndLocksTest, RunSeesItsOwnIdAndName) {
  // On Linux a new thread inherits the name of the thread that creates it, so a VThread with an
  // empty name is expected to show this one.
  const std::string program = current_thread_name();
  struct Seen {
    std::string name;
    uint32_t id = 0;
  };
  for (const std::string& name : {std::string("Accept"), std::string()}) {
    SCOPED_TRACE("name \"" + name + "\"");
    // Declared before the thread so that it outlives it. The worker writes it without a lock,
    // which is sound because the test reads it only after Join has succeeded.
    Seen seen;
    FunctionThread thread(name, [&](FunctionThread&) {
      seen.name = current_thread_name();
      seen.id = plat::sys::Thread::current_id();
    });
    ASSERT_TRUE(thread.Start(128 * 1024));
    ASSERT_TRUE(thread.Join(kLong));
    EXPECT_EQ(seen.name, name.empty() ? program : name);
    EXPECT_EQ(seen.id, thread.GetId());
    EXPECT_EQ(thread.GetName(), name);
  }
}

TEST_F(ThreadsAndLocksTest, PriorityNeedsAStartedThreadAndAKnownValue) {
  // Holds the worker inside Run while its priority is changed from outside. Being declared first,
  // it is also destroyed after the thread that waits on it.
  VEvent release(true, false);
  FunctionThread thread("Prioritised", [&](FunctionThread&) { release.Wait(kLong); });
  EXPECT_FALSE(thread.SetPriority(plat::sys::kPriorityBelowNormal)) << "no handle before Start";
  EXPECT_FALSE(VThread::SetThreadPriority(nullptr, plat::sys::kPriorityBelowNormal));

  ASSERT_TRUE(thread.Start());
  // Lowering always works, so the thread really has the priority afterwards.
  EXPECT_TRUE(thread.SetPriority(plat::sys::kPriorityBelowNormal));
  EXPECT_EQ(thread.GetHandle()->priority(), plat::sys::kPriorityBelowNormal);
  EXPECT_TRUE(VThread::SetThreadPriority(thread.GetHandle(), plat::sys::kPriorityLowest));
  EXPECT_EQ(thread.GetHandle()->priority(), plat::sys::kPriorityLowest);
  // The thread is still held in Run here, so the refusal comes from the value and not from a
  // missing or ended thread.
  EXPECT_FALSE(thread.SetPriority(7)) << "not a priority";
  release.Set();
  ASSERT_TRUE(thread.Join(kLong));
}

TEST_F(ThreadsAndLocksTest, CurrentThreadPriority) {
  FunctionThread thread("Own priority", [](FunctionThread&) {
    EXPECT_TRUE(VThread::SetCurrentThreadPriority(plat::sys::kPriorityIdle));
    EXPECT_EQ(plat::sys::Thread::current_priority(), plat::sys::kPriorityIdle);
    EXPECT_FALSE(VThread::SetCurrentThreadPriority(3));
  });
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.Join(kLong));
}

TEST_F(ThreadsAndLocksTest, JoinTimesOutWhileTheThreadRuns) {
  VEvent release(true, false);
  FunctionThread thread("Waiting", [&](FunctionThread&) { release.Wait(kLong); });
  ASSERT_TRUE(thread.Start());
  // The worker cannot pass its wait yet, so both limits must run out. A Join that timed out leaves
  // the thread joinable, as the later Join shows.
  EXPECT_FALSE(thread.Join(0));
  EXPECT_FALSE(thread.Join(5));
  release.Set();
  EXPECT_TRUE(thread.Join(kLong));
  EXPECT_TRUE(thread.Join(0)) << "an ended thread stays ended";
}

// A thread that does not join in its own destructor: only the base's wait keeps it off freed
// memory. It has no members of its own (those would be gone before the base waits), so what it
// needs lives outside it.
struct CarelessShared {
  // The two events make a handshake: the thread sets the first on entering Run, then blocks on the
  // second until the test lets it go on. Both are manual-reset, so a signal given before the other
  // side waits is not lost.
  VEvent running{true, false};
  VEvent go{true, false};
  std::string seen;
};
// Set before Start, so the thread finds it valid when Run begins.
CarelessShared* g_careless = nullptr;

class CarelessThread : public VThread {
 public:
  explicit CarelessThread(std::string name) : VThread(std::move(name)) {}

 protected:
  void Run() override {
    g_careless->running.Set();
    g_careless->go.Wait(kLong);
    // By this point the derived destructor has finished and the base destructor is waiting. The
    // name is therefore read through a base pointer, as only the base part of the object is still
    // alive.
    const VThread* self = this;
    g_careless->seen = self->GetName();  // reads the object after its owner began destroying it
  }
};

TEST_F(ThreadsAndLocksTest, DestroyingARunningThreadWaitsForItToEnd) {
  // Long enough that the name lives in its own heap block, which the sanitizer watches.
  const std::string name = "Hardware unit receiver thread";
  // Must outlive both the careless thread and the releaser, so it is declared ahead of them.
  CarelessShared shared;
  g_careless = &shared;
  auto thread = std::make_unique<CarelessThread>(name);
  ASSERT_TRUE(thread->Start());
  // Taken now because the owner's pointer cannot be used once the object is being destroyed. The
  // releaser watches it to learn when the destructor has begun to wait.
  const plat::sys::Waitable& ended = thread->GetHandle()->ended();
  // Destroyed before Run began, the thread would skip Run altogether.
  ASSERT_TRUE(shared.running.Wait(kLong));

  // Lets the thread go on only once the destructor is waiting for it.
  plat::sys::Thread releaser("Releaser");
  ASSERT_TRUE(releaser.start([&] {
    // The result is ignored on purpose: if no waiter ever shows up, the event is still set, so the
    // careless thread is not left to its full wait.
    eventually([&] { return ended.waiting_threads() > 0; });
    shared.go.Set();
  }));
  // The count is static, shared by every VThread in the process, so only its change across the
  // destruction is compared.
  const uint32_t unfinished = VThread::UnfinishedDestructions();
  // Blocks in the base destructor until the releaser has seen the waiter and set the event, and
  // the thread has left Run.
  thread.reset();
  EXPECT_EQ(shared.seen, name) << "the thread ran to its end on a live object";
  EXPECT_EQ(VThread::UnfinishedDestructions(), unfinished + 1) << "the subclass's fault is counted";
  ASSERT_TRUE(releaser.join(kLong));
}

TEST_F(ThreadsAndLocksTest, DestroyingRightAfterStartIsSafe) {
  std::atomic<int> runs{0};
  class Counting : public VThread {
   public:
    explicit Counting(std::atomic<int>& runs) : VThread("Short"), runs_(runs) {}
    // Must come before the members go, since Run uses the reference. It is also why the count of
    // unfinished destructions stays unchanged below.
    ~Counting() override { Finish(); }

   protected:
    void Run() override { ++runs_; }

   private:
    std::atomic<int>& runs_;
  };
  // Busy threads on every core, so that new threads start late and objects go while their
  // threads are at every point between starting and Run.
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<plat::sys::Thread>> load;
  // hardware_concurrency may return 0 when the number is unknown, so at least two load threads are
  // started.
  for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
    load.push_back(std::make_unique<plat::sys::Thread>("Load"));
    ASSERT_TRUE(load.back()->start([&stop] {
      while (!stop.load()) {
      }
    }));
  }
  const uint32_t unfinished = VThread::UnfinishedDestructions();
  constexpr int kObjects = 400;
  for (int i = 0; i < kObjects; ++i) {
    // Destroyed at the end of each round, right after Start, so its destructor meets the thread at
    // whatever point it has reached.
    Counting thread(runs);
    ASSERT_TRUE(thread.Start());
  }
  stop.store(true);
  for (auto& thread : load) ASSERT_TRUE(thread->join(kLong));
  // An upper bound, not an equality: a thread whose object is destroyed before Run began skips
  // Run.
  EXPECT_LE(runs, kObjects);
  EXPECT_EQ(VThread::UnfinishedDestructions(), unfinished);
  EXPECT_EQ(live_threads(), 0u) << "every thread ended before its object went";
}

// A thread that owns itself and deletes its object at the end of Run.
class SelfDeletingThread : public VThread {
 public:
  explicit SelfDeletingThread(VEvent& gone) : VThread("Self owned"), gone_(gone) {}
  // Signals from the derived destructor, while the base destructor and the rest of the thread are
  // still to come. A waiter thus learns that destruction has begun, not that the thread has ended.
  ~SelfDeletingThread() override { gone_.Set(); }

 protected:
  // Must be the last statement, as no member may be touched afterwards. The object has to come
  // from new.
  void Run() override { delete this; }

 private:
  VEvent& gone_;
};

TEST_F(ThreadsAndLocksTest, AThreadMayDestroyItsOwnObject) {
  VEvent gone(true, false);
  const size_t before = live_threads();
  // Ownership passes to the thread itself: released only once the thread is started.
  auto thread = std::make_unique<SelfDeletingThread>(gone);
  ASSERT_TRUE(thread->Start());
  // The thread may already have deleted the object. That does no harm here, because release only
  // gives up the stored pointer and does not look at the object.
  static_cast<void>(thread.release());
  ASSERT_TRUE(gone.Wait(kLong));
  // The event is set before the thread has fully ended, so the count may drop a little later and
  // has to be polled.
  EXPECT_TRUE(eventually([&] { return live_threads() == before; }));
}

TEST_F(ThreadsAndLocksTest, MutexIsRecursiveForItsOwner) {
  VMutex mutex;
  ASSERT_NE(mutex.GetHandle(), nullptr);
  EXPECT_TRUE(mutex.Lock());
  EXPECT_TRUE(mutex.Wait(0));

  // A second thread is needed because the owner would simply acquire the mutex again. The mutex is
  // held twice at this point, once by Lock and once by Wait, and so needs two Unlocks.
  FunctionThread other("Other", [&](FunctionThread&) {
    EXPECT_FALSE(mutex.Wait(0)) << "held by the main thread";
    EXPECT_FALSE(mutex.Unlock()) << "not this thread's to release";
  });
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(other.Join(kLong));

  EXPECT_TRUE(mutex.Unlock());
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock()) << "released as often as acquired";
}

TEST_F(ThreadsAndLocksTest, InitiallyOwnedMutexBelongsToItsCreator) {
  VMutex mutex(true, "");
  FunctionThread other("Other", [&](FunctionThread&) { EXPECT_FALSE(mutex.Wait(0)); });
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(other.Join(kLong));
  // Succeeds although this thread never called Lock, which shows that construction itself took the
  // mutex.
  EXPECT_TRUE(mutex.Unlock());
}

TEST_F(ThreadsAndLocksTest, AbandonedMutexIsOwnedButReportedFalse) {
  VMutex mutex;
  // Ends without unlocking, which leaves the mutex abandoned.
  FunctionThread owner("Owner", [&](FunctionThread&) { ASSERT_TRUE(mutex.Lock()); });
  ASSERT_TRUE(owner.Start());
  ASSERT_TRUE(owner.Join(kLong));

  // False does not mean "not acquired" here: the caller owns the mutex and must still unlock it.
  // Code that skips Unlock after a false result would keep it locked.
  EXPECT_FALSE(mutex.Lock()) << "abandoned by a thread that ended holding it";
  EXPECT_TRUE(mutex.Unlock()) << "owned all the same";
  EXPECT_TRUE(mutex.Lock()) << "clean again once released";
  EXPECT_TRUE(mutex.Unlock());
}

TEST_F(ThreadsAndLocksTest, SemaphoreCountsWithinItsMaximum) {
  // The count goes 1, 0, then 2 after Release(2). Release(1) would make 3, so it is refused and
  // changes nothing. Two Locks bring it back to 0, Unlock adds one, and the last Wait takes that.
  VSemaphore semaphore(1, 2);
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_FALSE(semaphore.Wait(0)) << "count used up";
  EXPECT_TRUE(semaphore.Release(2));
  EXPECT_FALSE(semaphore.Release(1)) << "past the maximum";
  EXPECT_FALSE(semaphore.Release(0));
  EXPECT_TRUE(semaphore.Lock());
  EXPECT_TRUE(semaphore.Lock());
  EXPECT_FALSE(semaphore.Wait(0));
  EXPECT_TRUE(semaphore.Unlock());
  EXPECT_TRUE(semaphore.Wait(0));
}

TEST_F(ThreadsAndLocksTest, ObjectsThatCannotBeCreatedHaveNoHandleAndFailEverything) {
  // An initial count of 3 above the maximum of 2 makes creation fail. The constructor does not
  // throw; the failure shows as a null handle, and the calls below return false.
  VSemaphore semaphore(3, 2);
  EXPECT_EQ(semaphore.GetHandle(), nullptr);
  EXPECT_FALSE(semaphore.Wait(0));
  EXPECT_FALSE(semaphore.Lock());
  EXPECT_FALSE(semaphore.Release(1));
  EXPECT_FALSE(semaphore.Unlock());

  // A name taken by a live object of another kind.
  VEvent event(true, true, "Shared state");
  VMutex mutex(false, "Shared state");
  EXPECT_EQ(mutex.GetHandle(), nullptr);
  EXPECT_FALSE(mutex.Lock());
  EXPECT_FALSE(mutex.Unlock());

  VSyncroniser none;
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_FALSE(none.Wait(0));
}

TEST_F(ThreadsAndLocksTest, EventsResetAsTheirModeSays) {
  // The first argument selects manual reset, the second the initial state.
  VEvent automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0)) << "reset by the wait it released";

  VEvent manual(true, false);
  EXPECT_FALSE(manual.Wait(0));
  EXPECT_TRUE(manual.Set());
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0)) << "stays set";
  EXPECT_TRUE(manual.Reset());
  EXPECT_FALSE(manual.Wait(0));
  EXPECT_TRUE(manual.Pulse());
  EXPECT_FALSE(manual.Wait(0)) << "a pulse leaves the event reset";
}

TEST_F(ThreadsAndLocksTest, PulseReleasesTheThreadThatIsWaiting) {
  VEvent event(false, false);
  std::atomic<bool> released{false};
  FunctionThread waiter("Waiter", [&](FunctionThread&) { released = event.Wait(kLong); });
  ASSERT_TRUE(waiter.Start());
  // A pulse releases only threads that are already waiting. Sent earlier, it would be lost and the
  // waiter would run into its time-out.
  ASSERT_TRUE(eventually([&] { return event.GetHandle()->waiting_threads() == 1; }));
  EXPECT_TRUE(event.Pulse());
  ASSERT_TRUE(waiter.Join(kLong));
  EXPECT_TRUE(released);
}

TEST_F(ThreadsAndLocksTest, CopiesShareTheObject) {
  VEvent original(true, false);
  VEvent copy(original);
  ASSERT_NE(copy.GetHandle(), nullptr);
  EXPECT_NE(copy.GetHandle(), original.GetHandle()) << "a second handle";
  EXPECT_TRUE(original.Set());
  EXPECT_TRUE(copy.Wait(0)) << "the same event";

  VEvent assigned(false, false);
  // The target drops its own automatic event and now refers to the original's, so the Reset made
  // through it is seen through the original.
  assigned = original;
  EXPECT_TRUE(assigned.Wait(0));
  EXPECT_TRUE(assigned.Reset());
  EXPECT_FALSE(original.Wait(0));

  // A copy outlives its original and still works.
  auto short_lived = std::make_unique<VSemaphore>(0, 1);
  VSemaphore kept(*short_lived);
  short_lived.reset();
  EXPECT_TRUE(kept.Release(1));
  EXPECT_TRUE(kept.Wait(0));

  VSyncroniser none;
  VSyncroniser none_copy(none);
  EXPECT_EQ(none_copy.GetHandle(), nullptr);
  VEvent emptied(true, true);
  // The cast selects the base's assignment, as the source is a plain VSyncroniser and not a
  // VEvent.
  static_cast<VSyncroniser&>(emptied) = none;
  EXPECT_EQ(emptied.GetHandle(), nullptr) << "assigning from no handle leaves none";
  EXPECT_FALSE(emptied.Set());
}

TEST_F(ThreadsAndLocksTest, NamedObjectsOfOneKindAreOneObject) {
  VEvent first(true, false, "Data ready");
  VEvent second(false, true, "Data ready");  // opens the first; its initial state is ignored
  EXPECT_FALSE(second.Wait(0));
  EXPECT_TRUE(first.Set());
  EXPECT_TRUE(second.Wait(0));
}

TEST_F(ThreadsAndLocksTest, CriticalSectionIsRecursiveAndTriable) {
  VCriticalSection section;
  EXPECT_TRUE(section.Lock());
  EXPECT_TRUE(section.TryLock()) << "already held by this thread";

  FunctionThread other("Other", [&](FunctionThread&) {
    EXPECT_FALSE(section.TryLock());
    EXPECT_FALSE(section.Unlock()) << "not held by this thread";
  });
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(other.Join(kLong));

  EXPECT_TRUE(section.Unlock());
  EXPECT_TRUE(section.Unlock());
  // Tried from another thread, because the main thread could enter even a section it still held.
  // Success shows that two Unlocks matched Lock plus TryLock.
  FunctionThread later("Later", [&](FunctionThread&) {
    EXPECT_TRUE(section.TryLock());
    EXPECT_TRUE(section.Unlock());
  });
  ASSERT_TRUE(later.Start());
  ASSERT_TRUE(later.Join(kLong));
}

TEST_F(ThreadsAndLocksTest, LocksAreUsableThroughTheirCommonInterface) {
  VMutex mutex;
  VSemaphore semaphore(1, 1);
  VCriticalSection section;
  for (VLockable* lock : std::vector<VLockable*>{&mutex, &semaphore, &section}) {
    EXPECT_TRUE(lock->Lock());
    EXPECT_TRUE(lock->Unlock());
  }
  // The loop gave back what it took, so the count is 1 again: the first wait takes it and the
  // second finds 0.
  VLockableSyncroniser* waitable = &semaphore;
  EXPECT_TRUE(waitable->Wait(0));
  EXPECT_FALSE(waitable->Wait(0));
}

TEST_F(ThreadsAndLocksTest, WaitForAnyGivesTheSignalledIndex) {
  VEvent a(true, false), b(true, false), c(true, false);
  uint32_t raw = 0;
  EXPECT_FALSE(VWaitForAny({&a, &b, &c}, 0, raw));
  EXPECT_EQ(raw, 0x102u) << "time-out";

  EXPECT_TRUE(b.Set());
  EXPECT_TRUE(VWaitForAny({&a, &b, &c}, kLong, raw));
  EXPECT_EQ(raw, 1u);

  // Event b is manual-reset and so still set after the previous wait. It is second here too, so
  // the index is again 1.
  std::vector<VSyncroniser*> list{&c, &b};
  EXPECT_TRUE(VWaitForAny(list, 0, raw));
  EXPECT_EQ(raw, 1u) << "the index in the list given";
}

TEST_F(ThreadsAndLocksTest, WaitForAnyReportsAnAbandonedMutexAsFalse) {
  VEvent quiet(true, false);
  VMutex mutex;
  FunctionThread owner("Owner", [&](FunctionThread&) { ASSERT_TRUE(mutex.Lock()); });
  ASSERT_TRUE(owner.Start());
  ASSERT_TRUE(owner.Join(kLong));

  uint32_t raw = 0;
  // The event is never set, so only the mutex can end this wait. The raw value is 0x80 plus the
  // index 1, and the false result still leaves the mutex owned.
  EXPECT_FALSE(VWaitForAny({&quiet, &mutex}, kLong, raw));
  EXPECT_EQ(raw, 0x81u) << "abandoned, second object";
  EXPECT_TRUE(mutex.Unlock()) << "acquired all the same";
}

TEST_F(ThreadsAndLocksTest, WaitForAllNeedsEveryObject) {
  VEvent a(true, true), b(true, false);
  VSemaphore s(1, 1);
  // Event b is not set, so the wait fails as a whole and the semaphore must keep its count of 1.
  // The next two lines check that by taking the count and putting it back.
  EXPECT_FALSE(VWaitForAll({&a, &b, &s}, 0));
  EXPECT_TRUE(s.Wait(0)) << "nothing acquired by a wait that failed";
  EXPECT_TRUE(s.Release(1));
  EXPECT_TRUE(b.Set());
  EXPECT_TRUE(VWaitForAll({&a, &b, &s}, kLong));
  EXPECT_FALSE(s.Wait(0)) << "acquired together with the events";

  VMutex mutex;
  FunctionThread owner("Owner", [&](FunctionThread&) { ASSERT_TRUE(mutex.Lock()); });
  ASSERT_TRUE(owner.Start());
  ASSERT_TRUE(owner.Join(kLong));
  EXPECT_FALSE(VWaitForAll({&a, &mutex}, kLong)) << "one of them abandoned";
  EXPECT_TRUE(mutex.Unlock());
}

// A wait that cannot be made is a failure, never a success.
TEST_F(ThreadsAndLocksTest, WaitsOnUnusableListsFail) {
  // Already signalled, so a wait that merely skipped the bad entry would succeed and be noticed.
  VEvent set(true, true);
  VSemaphore broken(2, 1);
  const struct {
    const char* what;
    std::vector<VSyncroniser*> list;
  } cases[] = {
      {"empty list", {}},
      {"null entry", {&set, nullptr}},
      {"object without a handle", {&set, &broken}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at 0, which would read as "first object signalled", so the check below proves that
    // the failing call wrote the value.
    uint32_t raw = 0;
    EXPECT_FALSE(VWaitForAny(c.list, 0, raw));
    EXPECT_EQ(raw, 0xFFFFFFFFu);
    EXPECT_FALSE(VWaitForAll(c.list, 0));
  }
  EXPECT_FALSE(VWaitForAll({&set, &set}, 0)) << "one object twice";
}

}  // namespace
