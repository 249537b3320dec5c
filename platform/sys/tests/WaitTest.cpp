// Events, mutexes, semaphores and critical sections, alone and in waits on several objects.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sys/CriticalSection.h"
#include "platform/sys/Event.h"
#include "platform/sys/Mutex.h"
#include "platform/sys/Semaphore.h"
#include "platform/sys/Thread.h"
#include "platform/sys/tests/WaitBound.h"
#include "platform/testkit/Fixture.h"

namespace plat::sys {
namespace {

class Sync : public testkit::Fixture {};

using test::kLong;

// Waits (in real time, bounded) until n threads are blocked on the object.
bool await_waiters(const Waitable& w, size_t n) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Tests call this before signalling, so that the signal meets a thread that is already blocked.
  // Without it a pulse could come too early and be lost.
  while (w.waiting_threads() < n) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

// Waits (in real time, bounded) until the condition holds.
template <typename Pred>
bool eventually(Pred condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition runs many times while other threads work, so it should have no side effects and
  // read only data that may be shared, such as atomics.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

// Runs body on a fresh thread and waits for it to end.
template <typename Fn>
void on_other_thread(Fn body) {
  // The join makes it fine for the body to capture the caller's locals by reference. The thread
  // ends with the body, so a mutex it still holds becomes abandoned. A failed ASSERT here leaves
  // just this helper, not the calling test.
  Thread t("wait-test");
  ASSERT_TRUE(t.start(body));
  ASSERT_TRUE(t.join(kLong));
}

TEST_F(Sync, Event_TimeoutZeroOnUnsignalledReturnsAtOnce) {
  for (auto mode : {Event::kAutoReset, Event::kManualReset}) {
    Event event(mode, false);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
    EXPECT_EQ(wait_any({&event}, 0).status, WaitStatus::kTimeout);
    EXPECT_EQ(wait_all({&event}, 0).status, WaitStatus::kTimeout);
    // The bound is loose on purpose: it tells a poll from a real wait without failing on a busy
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(event.waiting_threads(), 0u) << "a poll must not stay registered";
  }
}

TEST_F(Sync, Event_ShortTimeoutExpires) {
  Event event(Event::kManualReset, false);
  EXPECT_EQ(event.wait(20), WaitStatus::kTimeout);
  EXPECT_EQ(event.waiting_threads(), 0u);
}

TEST_F(Sync, Event_AutoResetReleasesOneWaitAndResets) {
  // The event starts signalled, so the first wait succeeds and resets it, and the second finds
  // nothing.
  Event event(Event::kAutoReset, true);
  EXPECT_EQ(event.wait(0), WaitStatus::kSignalled);
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
  event.set();
  event.set();  // setting twice still releases only one
  EXPECT_EQ(event.wait(0), WaitStatus::kSignalled);
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
}

TEST_F(Sync, Event_ManualResetStaysSignalledUntilReset) {
  Event event(Event::kManualReset, false);
  event.set();
  EXPECT_EQ(event.wait(0), WaitStatus::kSignalled);
  // A wait does not consume a manual-reset event, so the second one succeeds as well.
  EXPECT_EQ(event.wait(0), WaitStatus::kSignalled);
  event.reset();
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
}

TEST_F(Sync, Event_SetReleasesBlockedWaiter) {
  Event event(Event::kAutoReset, false);
  std::atomic<int> status{-1};
  Thread waiter("waiter");
  ASSERT_TRUE(waiter.start([&] { status = static_cast<int>(event.wait(kLong)); }));
  // Makes sure that set() wakes a blocked thread, not one that arrives later and finds the event
  // already signalled.
  ASSERT_TRUE(await_waiters(event, 1));
  event.set();
  ASSERT_TRUE(waiter.join(kLong));
  EXPECT_EQ(status, static_cast<int>(WaitStatus::kSignalled));
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout) << "the waiter consumed the signal";
}

TEST_F(Sync, Event_PulseOnManualResetReleasesAllCurrentWaitersAndLeavesItReset) {
  Event event(Event::kManualReset, false);
  constexpr int kWaiters = 3;
  std::atomic<int> released{0};
  std::vector<std::unique_ptr<Thread>> threads;
  for (int i = 0; i < kWaiters; ++i) {
    threads.push_back(std::make_unique<Thread>("pulse-waiter"));
    ASSERT_TRUE(threads.back()->start([&] {
      if (event.wait(kLong) == WaitStatus::kSignalled) ++released;
    }));
  }
  // A pulse reaches only threads that are blocked at that moment, so all three must be registered
  // first.
  ASSERT_TRUE(await_waiters(event, kWaiters));
  EXPECT_TRUE(event.pulse());
  for (auto& t : threads) ASSERT_TRUE(t->join(kLong));
  EXPECT_EQ(released, kWaiters);
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout) << "a pulse leaves the event reset";
}

TEST_F(Sync, Event_PulseOnAutoResetReleasesOneWaiter) {
  Event event(Event::kAutoReset, false);
  std::atomic<int> released{0};
  Thread first("first"), second("second");
  auto body = [&] {
    if (event.wait(kLong) == WaitStatus::kSignalled) ++released;
  };
  ASSERT_TRUE(first.start(body));
  ASSERT_TRUE(second.start(body));
  ASSERT_TRUE(await_waiters(event, 2));
  event.pulse();
  // The released thread raises the counter a moment after the pulse, so the value is polled. One
  // thread is then still blocked, which shows that the pulse let go of one waiter and not both.
  ASSERT_TRUE(eventually([&] { return released == 1; }));
  EXPECT_EQ(event.waiting_threads(), 1u);
  event.set();  // lets the other one go
  ASSERT_TRUE(first.join(kLong));
  ASSERT_TRUE(second.join(kLong));
  EXPECT_EQ(released, 2);
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
}

TEST_F(Sync, Event_PulseWithoutWaitersIsLost) {
  for (auto mode : {Event::kAutoReset, Event::kManualReset}) {
    Event event(mode, false);
    // The pulse succeeds even with nobody waiting, but leaves no signal behind for a later wait.
    EXPECT_TRUE(event.pulse());
    EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
  }
}

TEST_F(Sync, Event_DuplicateIsTheSameEvent) {
  Event event(Event::kManualReset, false);
  // Both handles share one state: a set through the copy shows in the original, and a reset
  // through the original shows in the copy.
  Event copy = event.duplicate();
  copy.set();
  EXPECT_EQ(event.wait(0), WaitStatus::kSignalled);
  event.reset();
  EXPECT_EQ(copy.wait(0), WaitStatus::kTimeout);
}

TEST_F(Sync, NamedObjects_SharedWithinTheProcessByKind) {
  Event first(Event::kManualReset, false, "korvath.test.ready");
  EXPECT_TRUE(first.valid());
  EXPECT_FALSE(first.existed());
  Event second(Event::kAutoReset, true, "korvath.test.ready");  // opens; state given is ignored
  EXPECT_TRUE(second.existed());
  // The second handle asked for a signalled event, so this timeout shows that the state of the
  // existing one was kept.
  EXPECT_EQ(second.wait(0), WaitStatus::kTimeout);
  first.set();
  // The set through the first handle reaches the second, because the name leads both to the same
  // event.
  EXPECT_EQ(second.wait(0), WaitStatus::kSignalled);

  // The name already belongs to an event, so a mutex cannot take it. The object is invalid, and
  // its calls fail instead of acting on the event.
  Mutex other_kind(false, "korvath.test.ready");
  EXPECT_FALSE(other_kind.valid());
  EXPECT_EQ(other_kind.wait(0), WaitStatus::kFailed);
  EXPECT_FALSE(other_kind.release());

  Semaphore unrelated(1, 1, "korvath.test.other");
  EXPECT_FALSE(unrelated.existed());
}

TEST_F(Sync, NamedObjects_NameIsFreeOnceTheLastHandleCloses) {
  {
    // Both handles close at the end of this block, which frees the name even for an object of
    // another kind.
    Semaphore s(0, 3, "korvath.test.slots");
    Semaphore again(2, 3, "korvath.test.slots");
    EXPECT_TRUE(again.existed());
  }
  Event reuse(Event::kManualReset, true, "korvath.test.slots");
  EXPECT_TRUE(reuse.valid());
  EXPECT_FALSE(reuse.existed());
  // A signalled state shows that the event is new and took its own initial value.
  EXPECT_EQ(reuse.wait(0), WaitStatus::kSignalled);
}

TEST_F(Sync, Mutex_RecursiveForItsOwner) {
  Mutex mutex;
  EXPECT_EQ(mutex.lock(), WaitStatus::kSignalled);
  // The owner's second acquisition succeeds at once and adds a level, so two releases are needed
  // before another thread can get in.
  EXPECT_EQ(mutex.wait(0), WaitStatus::kSignalled);
  // Ownership is per thread, so the probe has to run elsewhere; a wait from this thread would just
  // add another level.
  on_other_thread([&] {
    EXPECT_EQ(mutex.wait(0), WaitStatus::kTimeout);
    EXPECT_FALSE(mutex.release()) << "only the owner releases";
  });
  EXPECT_TRUE(mutex.release());
  on_other_thread([&] { EXPECT_EQ(mutex.wait(0), WaitStatus::kTimeout) << "still held once"; });
  EXPECT_TRUE(mutex.release());
  EXPECT_FALSE(mutex.release()) << "released more often than acquired";
  on_other_thread([&] {
    EXPECT_EQ(mutex.wait(0), WaitStatus::kSignalled);
    // The release matters: a thread that ended while holding the mutex would leave it abandoned.
    EXPECT_TRUE(mutex.release());
  });
}

TEST_F(Sync, Mutex_InitiallyOwnedByItsCreator) {
  Mutex mutex(true);
  on_other_thread([&] { EXPECT_EQ(mutex.wait(0), WaitStatus::kTimeout); });
  EXPECT_TRUE(mutex.release());
}

TEST_F(Sync, Mutex_ReleaseHandsItToTheWaiter) {
  Mutex mutex(true);
  std::atomic<int> status{-1};
  Thread waiter("waiter");
  ASSERT_TRUE(waiter.start([&] {
    status = static_cast<int>(mutex.wait(kLong));
    // Without this release the waiter would end as the owner and abandon the mutex.
    mutex.release();
  }));
  // The mutex is owned by this thread, so the waiter is certain to be blocked when the release
  // comes.
  ASSERT_TRUE(await_waiters(mutex, 1));
  EXPECT_TRUE(mutex.release());
  ASSERT_TRUE(waiter.join(kLong));
  EXPECT_EQ(status, static_cast<int>(WaitStatus::kSignalled));
}

TEST_F(Sync, WaitAll_EventAndMutexAbandonedByEndedThread) {
  // The event is signalled and takes position 0; the mutex, left behind by the ended thread, takes
  // position 1.
  Event event(Event::kAutoReset, true);
  Mutex mutex;
  on_other_thread([&] { ASSERT_EQ(mutex.lock(), WaitStatus::kSignalled); });  // ends holding it

  const WaitResult result = wait_all({&event, &mutex}, 0);
  EXPECT_EQ(result.status, WaitStatus::kAbandoned);
  EXPECT_EQ(result.index, 1u);
  // The code is 0x80 plus the position of the abandoned mutex: 0x80 + 1 = 0x81.
  EXPECT_EQ(result.code(), 0x81u);
  // Both were acquired: the automatic-reset event is consumed and this thread owns the mutex.
  EXPECT_EQ(event.wait(0), WaitStatus::kTimeout);
  on_other_thread([&] { EXPECT_EQ(mutex.wait(0), WaitStatus::kTimeout); });
  EXPECT_TRUE(mutex.release());
  // Abandonment is reported once.
  EXPECT_EQ(mutex.wait(0), WaitStatus::kSignalled);
  EXPECT_TRUE(mutex.release());
}

TEST_F(Sync, WaitAll_BlockedWaiterSeesAbandonmentWhenOwnerEnds) {
  Event event(Event::kManualReset, true);
  Mutex mutex;
  Event go(Event::kManualReset, false);
  Thread owner("owner");
  ASSERT_TRUE(owner.start([&] {
    // The lock comes before the wait on go, so once a thread is seen waiting on go, the mutex is
    // certain to be owned.
    mutex.lock();
    go.wait(kLong);
  }));
  ASSERT_TRUE(await_waiters(go, 1));

  // A plain variable is enough, because it is read only after the join with the thread that writes
  // it.
  WaitResult result;
  Thread waiter("waiter");
  ASSERT_TRUE(waiter.start([&] {
    result = wait_all({&event, &mutex}, kLong);
    mutex.release();
  }));
  ASSERT_TRUE(await_waiters(mutex, 1));
  // Lets the owner end without releasing. That end, not a release, is what must wake the waiter.
  go.set();
  ASSERT_TRUE(owner.join(kLong));
  ASSERT_TRUE(waiter.join(kLong));
  EXPECT_EQ(result.status, WaitStatus::kAbandoned);
  EXPECT_EQ(result.index, 1u);
}

TEST_F(Sync, Mutex_AbandonedByAnyThreadOfTheProcess) {
  Mutex mutex;
  // A plain std::thread is used to show that abandonment does not depend on the Thread class.
  std::thread plain([&] { mutex.lock(); });
  plain.join();
  EXPECT_EQ(mutex.wait(0), WaitStatus::kAbandoned);
  EXPECT_TRUE(mutex.release());
}

TEST_F(Sync, WaitAll_AcquiresNothingUntilEverythingIsAvailable) {
  Semaphore slots(1, 1);
  Event ready(Event::kManualReset, false);
  // The semaphore is available but the event is not, so the wait must time out without taking the
  // semaphore's single count.
  EXPECT_EQ(wait_all({&slots, &ready}, 0).status, WaitStatus::kTimeout);
  EXPECT_EQ(slots.wait(0), WaitStatus::kSignalled) << "the semaphore's count was left alone";
  // Puts back the count that the check above took; the next wait_all needs it.
  slots.release();

  WaitResult result;
  Thread waiter("waiter");
  ASSERT_TRUE(waiter.start([&] { result = wait_all({&slots, &ready}, kLong); }));
  // The waiter is now blocked with the semaphore free and the event missing, so setting the event
  // completes the set.
  ASSERT_TRUE(await_waiters(ready, 1));
  ready.set();
  ASSERT_TRUE(waiter.join(kLong));
  EXPECT_EQ(result.status, WaitStatus::kSignalled);
  EXPECT_EQ(result.code(), 0u);
  EXPECT_EQ(slots.wait(0), WaitStatus::kTimeout) << "the waiter took the count";
}

TEST_F(Sync, WaitAny_TakesTheLowestSignalledObject) {
  // Two of the three are signalled. The wait must take b at position 1 and leave c alone, although
  // c is ready as well.
  Event a(Event::kAutoReset, false), b(Event::kAutoReset, true), c(Event::kAutoReset, true);
  WaitResult result = wait_any({&a, &b, &c}, 0);
  EXPECT_EQ(result.status, WaitStatus::kSignalled);
  EXPECT_EQ(result.index, 1u);
  EXPECT_EQ(c.wait(0), WaitStatus::kSignalled) << "only one object is taken";
  EXPECT_EQ(b.wait(0), WaitStatus::kTimeout);

  Thread setter("setter");
  ASSERT_TRUE(setter.start([&] {
    // Holds the set back until the main thread is blocked on c, so that the call below is woken
    // and does not simply find the signal.
    await_waiters(c, 1);
    c.set();
  }));
  result = wait_any({&a, &b, &c}, kLong);
  ASSERT_TRUE(setter.join(kLong));
  EXPECT_EQ(result.index, 2u);
  EXPECT_EQ(result.code(), 2u);
}

TEST_F(Sync, Waits_HandleLongLists) {
  // The list holds raw pointers, so each event is allocated on its own and keeps its address while
  // the vector grows.
  std::vector<std::unique_ptr<Event>> events;
  std::vector<const Waitable*> list;
  for (int i = 0; i < 20; ++i) {
    events.push_back(std::make_unique<Event>(Event::kManualReset, false));
    list.push_back(events.back().get());
  }
  // Only the event at position 13 is signalled: enough for wait_any, not for wait_all.
  events[13]->set();
  EXPECT_EQ(wait_any(list, 0).index, 13u);
  EXPECT_EQ(wait_all(list, 0).status, WaitStatus::kTimeout);
  for (auto& e : events) e->set();
  EXPECT_EQ(wait_all(list, 0).status, WaitStatus::kSignalled);
  // Every event is signalled by now, so the failure can come only from the repeated entry.
  list.push_back(events[19].get());
  EXPECT_EQ(wait_all(list, 0).status, WaitStatus::kFailed) << "the same event twice";
}

TEST_F(Sync, Waits_RejectBadLists) {
  Event event(Event::kManualReset, true);
  // The initial count is above the maximum, which makes the object invalid.
  Semaphore invalid(2, 1);
  const Waitable* none = nullptr;
  EXPECT_EQ(wait_any({}, 0).status, WaitStatus::kFailed);
  EXPECT_EQ(wait_all({}, 0).status, WaitStatus::kFailed);
  // The event at position 0 is already signalled, so a scan that stopped at the first hit would
  // succeed. The failure shows that a bad entry later in the list still counts.
  EXPECT_EQ(wait_any({&event, none}, 0).status, WaitStatus::kFailed);
  EXPECT_EQ(wait_any({&event, &invalid}, 0).status, WaitStatus::kFailed);
  EXPECT_EQ(wait_all({&event, &event}, 0).status, WaitStatus::kFailed);
  EXPECT_EQ(wait_all({&event, &event}, 0).code(), 0xFFFFFFFFu);
  EXPECT_EQ(wait_any({&event}, 0).status, WaitStatus::kSignalled) << "nothing was taken";
}

TEST_F(Sync, WaitResult_CodesAreTheSystemsNumbers) {
  // A signalled result is coded as its index, an abandoned one as 0x80 plus its index, so position
  // 2 gives 0x82. Timeout and failure have fixed codes.
  const struct {
    WaitResult result;
    uint32_t code;
  } cases[] = {{{WaitStatus::kSignalled, 0}, 0x0},  {{WaitStatus::kSignalled, 3}, 0x3},
               {{WaitStatus::kAbandoned, 0}, 0x80}, {{WaitStatus::kAbandoned, 2}, 0x82},
               {{WaitStatus::kTimeout, 0}, 0x102},  {{WaitStatus::kFailed, 0}, 0xFFFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(c.result.code(), c.code);
}

TEST_F(Sync, Semaphore_CountsAndRefusesToPassItsMaximum) {
  Semaphore s(1, 3);
  ASSERT_TRUE(s.valid());
  int32_t previous = -1;
  // 1 + 2 = 3 just reaches the maximum. The second argument receives the count from before the
  // release, here 1.
  EXPECT_TRUE(s.release(2, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(s.release(1)) << "would pass the maximum";
  EXPECT_FALSE(s.release(0));
  // Exactly three waits succeed, so the two refused releases left the count untouched.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.wait(0), WaitStatus::kSignalled);
  EXPECT_EQ(s.wait(0), WaitStatus::kTimeout);
  EXPECT_TRUE(s.release(1, &previous));
  EXPECT_EQ(previous, 0);
}

TEST_F(Sync, Semaphore_InvalidCountsGiveAnInvalidObject) {
  // The rows are a zero maximum, a negative initial count, an initial count above the maximum and
  // a negative maximum.
  const struct { int32_t initial, maximum; } cases[] = {{0, 0}, {-1, 3}, {4, 3}, {0, -2}};
  for (const auto& c : cases) {
    Semaphore s(c.initial, c.maximum);
    EXPECT_FALSE(s.valid()) << c.initial << "/" << c.maximum;
    EXPECT_FALSE(s.release(1));
    EXPECT_EQ(s.wait(0), WaitStatus::kFailed);
  }
}

TEST_F(Sync, Semaphore_ReleaseWakesAsManyWaitersAsCounts) {
  // The count starts at zero, so all three threads block and none passes early.
  Semaphore s(0, 5);
  std::atomic<int> got{0};
  Thread a("a"), b("b"), c("c");
  auto body = [&] {
    if (s.wait(kLong) == WaitStatus::kSignalled) ++got;
  };
  for (Thread* t : {&a, &b, &c}) ASSERT_TRUE(t->start(body));
  ASSERT_TRUE(await_waiters(s, 3));
  // Two counts let two threads through and the third stays blocked. Which two get through is left
  // open.
  s.release(2);
  ASSERT_TRUE(eventually([&] { return got == 2; }));
  EXPECT_EQ(s.waiting_threads(), 1u);
  s.release(1);
  for (Thread* t : {&a, &b, &c}) ASSERT_TRUE(t->join(kLong));
  EXPECT_EQ(got, 3);
}

TEST_F(Sync, CriticalSection_RecursiveWithTryLock) {
  // Each successful entry needs its own unlock: the lock and the try_lock below add up to two, and
  // other threads stay out until both are undone.
  CriticalSection section;
  section.lock();
  EXPECT_TRUE(section.try_lock()) << "the owner enters again";
  on_other_thread([&] {
    EXPECT_FALSE(section.try_lock());
    // The refused unlock must not disturb the owner, whose two unlocks still succeed afterwards.
    EXPECT_FALSE(section.unlock()) << "a thread that does not hold it cannot leave it";
  });
  EXPECT_TRUE(section.unlock());
  on_other_thread([&] { EXPECT_FALSE(section.try_lock()) << "still held once"; });
  EXPECT_TRUE(section.unlock());
  on_other_thread([&] {
    EXPECT_TRUE(section.try_lock());
    EXPECT_TRUE(section.unlock());
  });
}

}  // namespace
}  // namespace plat::sys
