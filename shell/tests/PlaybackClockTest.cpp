/*
 * Runs a VValdrinTimeManager against a simulated millisecond clock and checks the time, the state
 * and the codes its observers receive. A test usually allocates a range, starts play, moves the
 * clock with clock().advance and then reads the time through Now(). That read is what discovers a
 * passed range end, so it can change the state and send codes itself. CodeRecorder gathers the
 * codes until Take() hands them over and empties it, which makes the order of reads and Take()
 * calls part of what is tested.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "datamodel/tests/EventContextSupport.h"
#include "shell/tests/ClockTestSupport.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace {

using clocktest::CodeRecorder;
using clocktest::FakeClockServices;
using Codes = std::vector<int>;

// The services and their scope are declared before the clock and the recorder, so they are built
// first and destroyed last. The clock itself is made in SetUp and destroyed in TearDown, before
// any of these members go.
class PlaybackClockTest : public eventtest::EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    clock_ = std::make_unique<VValdrinTimeManager>();
    recorder_.Observe(clock_.get());
  }
  void TearDown() override {
    // The clock sends codes from its destructor, so it has to go while recorder_ and the base
    // fixture still stand.
    clock_.reset();
    EventContextTest::TearDown();
  }

  // Tests compare units by pointer, which relies on the manager returning the same object for the
  // same symbol.
  static VUnit* Unit(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }
  static VRange Seconds(double a, double b) { return VRange(a, b, Unit("s")); }
  static VDouble At(double t) { return VDouble(t, Unit("s")); }
  // Reading is not passive: once play or a step has passed the range end, this call corrects the
  // time and may send 9 and 13. Take earlier codes first if they must not mix with these.
  double Now() { return clock_->GetCurrentTime().GetValue(); }
  // A clock over 0..10 s, stopped at 0, with the codes so far taken.
  void Allocate(double start = 0.0, double end = 10.0) {
    clock_->AddTimeAllocation(Seconds(start, end), &owner_);
    // Adding an allocation to an idle clock sends 18 and 16; dropping them here lets a test list
    // only the codes of its own calls.
    recorder_.Take();
  }

  FakeClockServices services_;
  ScopedPlaybackClockServices scope_{services_};
  std::unique_ptr<VValdrinTimeManager> clock_;
  CodeRecorder recorder_;
  // Only the address matters: it is the key by which RemoveTimeAllocations finds the allocations
  // to drop.
  int owner_ = 0;
};

TEST_F(PlaybackClockTest, Constructor_IdleAtZeroWithLoopAndUnsetActiveRange) {
  EXPECT_EQ(clock_->GetState(), VValdrinTimeManager::kIdle);
  EXPECT_EQ(clock_->GetSpeed(), 1.0);
  EXPECT_TRUE(clock_->GetLoop());
  EXPECT_EQ(Now(), 0.0);
  EXPECT_EQ(clock_->GetCurrentTime().GetUnit(), Unit("s"));
  EXPECT_TRUE(clock_->GetFullRange().IsSet());
  EXPECT_FALSE(clock_->GetActiveRange().IsSet());
  EXPECT_EQ(clock_->GetTimeStep(), 1.0);
}

TEST_F(PlaybackClockTest, PlayForward_AdvancesBySpeedTimesElapsed) {
  Allocate();
  clock_->SetSpeed(2.0);
  clock_->PlayForward();
  EXPECT_TRUE(clock_->IsPlayingForward());
  clock().advance(500);
  // Half a second at speed 2 gives 0.5 * 2 = 1.0.
  EXPECT_EQ(Now(), 1.0);
  // The tick only notifies; the time is computed on every read.
  clock_->OnTimer();
  // 18 comes from SetSpeed, 7 from PlayForward and 13 from the tick; the read in between adds no
  // code.
  EXPECT_EQ(recorder_.Take(), (Codes{18, 7, 13}));
  EXPECT_EQ(Now(), 1.0);
}

TEST_F(PlaybackClockTest, SetSpeed_FreezesTheTimeReachedFirst) {
  Allocate();
  clock_->PlayForward();
  clock().advance(1000);
  clock_->SetSpeed(0.5);
  clock().advance(1000);
  // One second at speed 1 and one at 0.5 give 1.0 + 0.5 = 1.5. Applying the new speed to the whole
  // two seconds would give 1.0.
  EXPECT_DOUBLE_EQ(Now(), 1.5);
  clock_->SetSpeed(0.5);  // unchanged: no notification
  recorder_.Take();
  clock_->SetSpeed(0.5);
  EXPECT_TRUE(recorder_.Take().empty());
}

TEST_F(PlaybackClockTest, PlayBackward_CountsDown) {
  Allocate();
  clock_->GoToEnd();
  clock_->PlayBackward();
  clock().advance(2500);
  EXPECT_DOUBLE_EQ(Now(), 7.5);
  EXPECT_TRUE(clock_->IsPlayingBackward());
}

TEST_F(PlaybackClockTest, TurningRoundWhilePlaying_KeepsTheTimeReached) {
  Allocate();
  clock_->PlayForward();
  clock().advance(4000);
  clock_->PlayBackward();
  clock().advance(1000);
  // Four seconds forward and one back give 3.0; the turn must take the time reached as its new
  // starting point.
  EXPECT_DOUBLE_EQ(Now(), 3.0);
}

TEST_F(PlaybackClockTest, MillisecondCounterWrap_StillGivesTheElapsedTime) {
  Allocate();
  // Play starts 100 ms before a 32-bit count wraps. After 300 ms such a count reads 200, and the
  // unsigned difference 200 - (2^32 - 100) is still 300 modulo 2^32.
  clock().set((uint64_t{1} << 32) - 100);
  clock_->PlayForward();
  clock().advance(300);
  EXPECT_DOUBLE_EQ(Now(), 0.3);
}

TEST_F(PlaybackClockTest, RangeEndWithLoopOff_StopsAtTheEnd) {
  Allocate();
  clock_->SetLoop(false);
  clock_->PlayForward();
  recorder_.Take();
  clock().advance(12000);
  // Twelve seconds overshoot the ten-second range; this read cuts the time to 10, stops the clock
  // and sends the codes checked below.
  EXPECT_EQ(Now(), 10.0);
  EXPECT_EQ(clock_->GetState(), VValdrinTimeManager::kStopped);
  EXPECT_EQ(recorder_.Take(), (Codes{9, 13}));
  EXPECT_EQ(services_.frame_bar_updates, 1);
  clock().advance(1000);
  EXPECT_EQ(Now(), 10.0);
}

TEST_F(PlaybackClockTest, RangeEndWithLoopOn_WrapsAndPlaysOn) {
  Allocate();
  clock_->PlayForward();
  recorder_.Take();
  clock().advance(10500);
  // The half second beyond the end is dropped: a wrap restarts exactly at 0, not at 0.5.
  EXPECT_EQ(Now(), 0.0);
  // A wrap announces itself as a stop, a time change and a new start. The last code is 7 forward
  // and 8 backward.
  EXPECT_EQ(recorder_.Take(), (Codes{9, 13, 7}));
  EXPECT_TRUE(clock_->IsPlayingForward());
  clock().advance(2000);
  EXPECT_DOUBLE_EQ(Now(), 2.0);

  clock_->PlayBackward();
  recorder_.Take();
  clock().advance(3000);
  // Three seconds back from 2.0 would be -1.0, so backward play wraps to the end of the range.
  EXPECT_EQ(Now(), 10.0);
  EXPECT_EQ(recorder_.Take(), (Codes{9, 13, 8}));
  EXPECT_TRUE(clock_->IsPlayingBackward());
}

// Without an allocation the range starts and ends at 0, so a wrap would land on the end again.
// Play therefore stops whatever the loop setting.
TEST_F(PlaybackClockTest, RangeWithoutLength_StopsInsteadOfLooping) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop);
    // The old clock is destroyed by this assignment and its farewell codes reach the recorder; the
    // Take() after PlayForward clears them too.
    clock_ = std::make_unique<VValdrinTimeManager>();
    recorder_.Observe(clock_.get());
    clock_->SetLoop(loop);
    clock_->PlayForward();
    recorder_.Take();
    clock().advance(100);
    EXPECT_EQ(Now(), 0.0);
    EXPECT_EQ(recorder_.Take(), (Codes{9, 13}));
    EXPECT_EQ(clock_->GetState(), VValdrinTimeManager::kStopped);
  }
}

// StepForward itself does not limit the time: from 10 it goes to 10.5. The next read brings it to
// 10 with a stop when loop is off, or to 0 with only a time change when loop is on.
TEST_F(PlaybackClockTest, StepPastTheEnd_IsBroughtBackAtTheNextRead) {
  struct Case {
    bool loop;
    double expected;
    Codes codes;
  };
  for (const Case& c : {Case{false, 10.0, {9, 13}}, Case{true, 0.0, {13}}}) {
    SCOPED_TRACE(c.loop);
    Allocate();
    clock_->SetLoop(c.loop);
    clock_->GoToEnd();
    clock_->StepForward(At(0.5));
    // GoToEnd sends 9 and 13, the step sends the second 13, and SetLoop sends nothing.
    EXPECT_EQ(recorder_.Take(), (Codes{9, 13, 13}));
    EXPECT_EQ(Now(), c.expected);
    EXPECT_EQ(recorder_.Take(), c.codes);
    // A second read gives the same value, so the correction was stored and not just applied to one
    // result.
    EXPECT_EQ(Now(), c.expected);
    // The clock outlives the loop body, so the allocation has to go before the next case adds its
    // own.
    clock_->RemoveTimeAllocations(&owner_);
  }
}

TEST_F(PlaybackClockTest, StepOfZero_TakesTheStepOfTheFinestAllocation) {
  clock_->AddTimeAllocation(Seconds(0, 10), &owner_);
  VRange in_ms(0, 5, Unit("ms"));
  clock_->AddTimeAllocation(in_ms, nullptr);
  // An allocation in seconds has a step of 1.0 and one in milliseconds 0.001; the smaller wins.
  EXPECT_DOUBLE_EQ(clock_->GetTimeStep(), 0.001);
  clock_->GoToStart();
  clock_->StepForward(At(0));
  EXPECT_DOUBLE_EQ(Now(), 0.001);
  clock_->StepForward(At(2));
  clock_->StepBackward(At(0.5));
  // 0.001 + 2 - 0.5 = 1.501.
  EXPECT_DOUBLE_EQ(Now(), 1.501);
  // Steps do nothing while playing.
  clock_->PlayForward();
  clock_->StepForward(At(2));
  EXPECT_DOUBLE_EQ(Now(), 1.501);
}

TEST_F(PlaybackClockTest, Allocations_UniteIntoTheFullRange) {
  int other = 0;
  clock_->AddTimeAllocation(Seconds(2, 5), &owner_);
  ASSERT_EQ(recorder_.Take(), (Codes{18, 16}));
  ASSERT_EQ(recorder_.ranges.size(), 1u);
  EXPECT_EQ(recorder_.ranges[0], Seconds(2, 5));
  EXPECT_EQ(recorder_.doubles, (std::vector<double>{1.0}));
  EXPECT_EQ(clock_->GetState(), VValdrinTimeManager::kStopped);
  clock_->AddTimeAllocation(Seconds(4, 9), &other);
  clock_->AddTimeAllocation(Seconds(1, 3), &other);
  // 2..5, 4..9 and 1..3 unite to 1..9. One owner may hold several allocations.
  EXPECT_EQ(clock_->GetFullRange(), Seconds(1, 9));
  EXPECT_EQ(clock_->GetStartTime().GetValue(), 1.0);
  EXPECT_EQ(clock_->GetEndTime().GetValue(), 9.0);

  // Both allocations of this owner go in one call, which is why the second call finds none and
  // returns false.
  EXPECT_TRUE(clock_->RemoveTimeAllocations(&other));
  EXPECT_EQ(clock_->GetFullRange(), Seconds(2, 5));
  EXPECT_FALSE(clock_->RemoveTimeAllocations(&other));
  EXPECT_TRUE(clock_->RemoveTimeAllocations(&owner_));
  // Removing the last allocation takes the clock back to idle and its range to 0..0.
  EXPECT_EQ(clock_->GetState(), VValdrinTimeManager::kIdle);
  EXPECT_EQ(clock_->GetFullRange(), Seconds(0, 0));
}

TEST_F(PlaybackClockTest, AllocationOfAnotherQuantity_IsTakenAsSeconds) {
  // Metres are no unit of time: the unit is replaced by seconds while the number 4 stays as it is.
  clock_->AddTimeAllocation(VRange(0, 4, Unit("m")), &owner_);
  ASSERT_EQ(clock_->GetTimeAllocations().size(), 1u);
  EXPECT_EQ(clock_->GetTimeAllocations()[0]->range.GetUnit(), Unit("s"));
  EXPECT_EQ(clock_->GetFullRange().GetMaximum(), 4.0);
}

TEST_F(PlaybackClockTest, DisplayTimeUnit_IsTheNewestThatIsNotSeconds) {
  EXPECT_EQ(clock_->GetDisplayTimeUnit(), nullptr);
  clock_->AddTimeAllocation(VRange(0, 1, Unit("ms")), &owner_);
  clock_->AddTimeAllocation(VRange(0, 1, Unit("min")), &owner_);
  clock_->AddTimeAllocation(Seconds(0, 1), &owner_);
  // The allocation in seconds is newer but is passed over; of the other two, minutes came last.
  EXPECT_EQ(clock_->GetDisplayTimeUnit(), Unit("min"));
}

TEST_F(PlaybackClockTest, SetRangeStart_NeverPassesTheCurrentTime) {
  // With the time at 5 in a range of 1..10, a new start must not exceed 5 and a new end must not
  // fall below it. Values beyond the full range are cut to it instead of being ignored.
  Allocate(1, 10);
  ASSERT_TRUE(clock_->SetTime(At(5)));
  clock_->SetRangeStart(At(6));  // after the current time: ignored
  EXPECT_FALSE(clock_->GetActiveRange().IsSet());
  clock_->SetRangeStart(At(0));  // before the report's start: the report's start
  EXPECT_EQ(clock_->GetActiveRange(), Seconds(1, 10));
  clock_->SetRangeStart(At(3));
  EXPECT_EQ(clock_->GetActiveRange(), Seconds(3, 10));
  EXPECT_TRUE(clock_->GetActiveRange().IsSet());
  clock_->SetRangeEnd(At(4));  // before the current time: ignored
  clock_->SetRangeEnd(At(20));
  EXPECT_EQ(clock_->GetActiveRange(), Seconds(3, 10));
  clock_->SetRangeEnd(At(7));
  EXPECT_EQ(clock_->GetActiveRange(), Seconds(3, 7));
  EXPECT_EQ(clock_->GetStartTime().GetValue(), 3.0);
  EXPECT_EQ(clock_->GetEndTime().GetValue(), 7.0);
}

TEST_F(PlaybackClockTest, ActiveRangeOfNoLength_ReadsBackAsTheFullRange) {
  clock_->SetActiveRangeEnabled(true);
  EXPECT_EQ(recorder_.Take(), (Codes{17}));
  clock_->AddTimeAllocation(Seconds(5, 5), &owner_);  // a full range without length
  const VRange active = clock_->GetActiveRange();
  EXPECT_TRUE(active.IsSet());
  // An active range without length still counts as set, but reads back as whatever the full range
  // is now.
  EXPECT_EQ(active, Seconds(5, 5));
  EXPECT_EQ(clock_->GetStartTime().GetValue(), 5.0);
  clock_->SetActiveRangeEnabled(false);
  EXPECT_FALSE(clock_->GetActiveRange().IsSet());
}

TEST_F(PlaybackClockTest, ActiveRange_IsCutToANewFullRange) {
  int other = 0;
  Allocate(0, 10);
  ASSERT_TRUE(clock_->SetTime(At(4)));
  clock_->SetRangeStart(At(2));
  clock_->SetRangeEnd(At(8));
  clock_->AddTimeAllocation(Seconds(5, 6), &other);
  clock_->RemoveTimeAllocations(&owner_);
  // While both allocations exist, 2..8 fits into 0..10. Once the first is removed the full range
  // is 5..6, and the active range is cut to that.
  EXPECT_EQ(clock_->GetActiveRange(), Seconds(5, 6));
  EXPECT_TRUE(clock_->GetActiveRange().IsSet());
}

TEST_F(PlaybackClockTest, SetTime_OnlyWhenStoppedAndOfTime) {
  EXPECT_FALSE(clock_->SetTime(At(1)));  // idle
  Allocate(0, 10);
  EXPECT_FALSE(clock_->SetTime(VDouble(3, Unit("m"))));
  // A time beyond the end is accepted and limited to 10, unlike one of the wrong quantity, which
  // is refused.
  EXPECT_TRUE(clock_->SetTime(At(12)));
  EXPECT_EQ(Now(), 10.0);
  EXPECT_TRUE(clock_->SetTime(VDouble(0.5, Unit("ms"))));
  // The unit only has to be one of time: the stored 0.5 is taken over without scaling by the
  // millisecond unit.
  EXPECT_DOUBLE_EQ(Now(), 0.5);
  clock_->PlayForward();
  EXPECT_FALSE(clock_->SetTime(At(2)));
}

TEST_F(PlaybackClockTest, StopAndGoTo_NotifyStoppedThenTime) {
  Allocate(1, 10);
  clock_->PlayForward();
  clock().advance(2000);
  recorder_.Take();
  clock_->Stop();
  EXPECT_EQ(recorder_.Take(), (Codes{9, 13}));
  clock().advance(2000);
  // The allocation 1..10 leaves the time at 0, so two seconds of play give 2.0 and not 3.0. The
  // two seconds after Stop add nothing.
  EXPECT_DOUBLE_EQ(Now(), 2.0);
  clock_->Stop();
  EXPECT_TRUE(recorder_.Take().empty());
  clock_->GoToEnd();
  EXPECT_EQ(Now(), 10.0);
  clock_->GoToStart();
  EXPECT_EQ(Now(), 1.0);
  // GoToEnd and GoToStart each send 9 and 13 although the clock is stopped already, whereas a
  // second Stop sends nothing.
  EXPECT_EQ(recorder_.Take(), (Codes{9, 13, 9, 13}));
}

TEST_F(PlaybackClockTest, ResetRange_AnnouncesRangeAndTime) {
  Allocate(0, 3);
  clock_->ResetRange();
  EXPECT_EQ(recorder_.Take(), (Codes{16, 17, 13}));
  clock_->NotifyTimeChanged(true);
  clock_->NotifyTimeChanged(false);
  clock_->NotifyRealTimeFrame(false);
  clock_->NotifyRealTimeFrame(true);
  EXPECT_EQ(recorder_.Take(), (Codes{42, 13, 43, 43, 31}));
}

TEST_F(PlaybackClockTest, Destructor_TellsItsObserversLast) {
  clock_.reset();
  // The codes are read directly because nothing was taken before: a clock that is only built and
  // observed has sent none.
  EXPECT_EQ(recorder_.codes, (Codes{9, 13, 2, 0}));
}

TEST_F(PlaybackClockTest, SyncEventContexts_PairsAndUnpairs) {
  VEventContext* left = AddContext("Left", {{eventtest::FC, 0.5}});
  VEventContext* right = AddContext("Right", {{eventtest::FC, 1.0}});
  VEventContext* general = AddContext("General", {});

  services_.report_active = false;
  clock_->SyncEventContexts(left, right);
  // Without an active report the call leaves no pair behind.
  EXPECT_TRUE(clock_->GetSyncPairs().empty());

  services_.report_active = true;
  clock_->SyncEventContexts(left, right);
  ASSERT_EQ(clock_->GetSyncPairs().size(), 1u);
  // A pair keeps the paths of its two contexts, not pointers to them.
  EXPECT_EQ(clock_->GetSyncPairs()[0].context_path, left->GetPath(true, 0));
  EXPECT_EQ(clock_->GetSyncPairs()[0].partner_path, right->GetPath(true, 0));
  EXPECT_EQ(left->GetPartner(), right);

  // A new partner replaces the old pair; a context that led a pair loses its own partner.
  clock_->SyncEventContexts(right, general);
  clock_->SyncEventContexts(left, general);
  // Both right and left now lead a pair with the same partner; the pair of left with right is
  // gone.
  ASSERT_EQ(clock_->GetSyncPairs().size(), 2u);
  EXPECT_EQ(left->GetPartner(), general);

  clock_->SyncEventContexts(right, right);
  // A null partner ends the pair that the first context leads.
  clock_->SyncEventContexts(left, nullptr);
  clock_->SyncEventContexts(right, nullptr);
  EXPECT_TRUE(clock_->GetSyncPairs().empty());
  EXPECT_EQ(left->GetPartner(), nullptr);
  EXPECT_EQ(right->GetPartner(), nullptr);
}

TEST_F(PlaybackClockTest, OnViewsClosed_GoesToTheEndWhenOnlyTheTimeBarWatches) {
  using Role = VPlaybackClockServices::ObserverRole;
  CodeRecorder bar;
  CodeRecorder root;
  // An observer's role decides whether it counts as an open view. recorder_ is given no role and
  // so counts as one.
  services_.roles[&bar] = Role::kTimeBar;
  services_.roles[&root] = Role::kTimebarRoot;
  Allocate(0, 4);
  bar.Observe(clock_.get());

  clock_->OnViewsClosed();  // the recorder is a view still open
  EXPECT_EQ(services_.hidden, 0);
  recorder_.StopObserving(clock_.get());
  clock_->OnViewsClosed();
  EXPECT_EQ(services_.hidden, 1);
  EXPECT_EQ(Now(), 4.0);

  root.Observe(clock_.get());
  clock_->OnViewsClosed();
  // The timebar root beside the time bar does not count as an open view, so the bar is hidden
  // again.
  EXPECT_EQ(services_.hidden, 2);
  bar.StopObserving(clock_.get());
  clock_->OnViewsClosed();
  // With only the root left there is no time bar watching, and the count stays at 2.
  EXPECT_EQ(services_.hidden, 2);
  // Both local recorders end with this test while the clock lives until TearDown and still
  // notifies from its destructor, so they are detached first.
  root.StopObserving(clock_.get());
}

}  // namespace
