#pragma once
// The playback clock of one report: the current report time in seconds, the full time range
// that the report's views show (the union of their time allocations), an optional active
// sub-range chosen by the user, the playback speed, direction and loop flag, and the pairs of
// synchronised event contexts.
//
// The clock has no timer of its own. The main frame's 20 ms timer calls OnTimer on the active
// report's clock, which only notifies 13 while playing; every observer then asks GetCurrentTime,
// which computes the live time from the millisecond counter and the tick at which the time was
// last fixed (the anchor). No stored value moves with the timer, so the clock never drifts with
// the timer's jitter. GetCurrentTime stops or wraps playback at the end of the range.
//
// States: 0 idle (no time allocation), 1 playing, 2 stopped. Notifications: 2 the clock goes
// (a VHint naming it), 7 and 8 playing forward and backward begins, 9 stopped, 13 time changed,
// 16 full range (VHintRange), 17 active range changed, 18 speed (VHintDouble), 31 redraw, 42 time
// changed by real-time frames, 43 a real-time frame arrived.
//
// Time-state record (version 8; versions 1 to 8 are read): version byte, loop, the paths of the
// time bar's upper and lower contexts, whether references follow, the current time and the
// active range (as references to events and gait cycles of those contexts, or as value
// records), state (i16), direction (i16), speed (f64), the count of synchronisation pairs (u32)
// and the pairs' two paths each.
//
// What the clock needs of the active report and the time bar it asks of
// VPlaybackClockServices. User-interface thread only; the clock takes no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VRange.h"

class VEventContext;
class VObjectStreamer;
class VUnit;

// A range registered by a view or visual. The owner is compared for identity only.
struct STimeAllocation {
  VRange range;
  const void* owner = nullptr;
};

// Two event contexts that move together, by their paths.
struct SSync {
  std::string context_path;
  std::string partner_path;
};

class VValdrinTimeManager : public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 8;
  static constexpr uint8_t kTimeReferenceVersion = 2;
  static constexpr uint8_t kRangeReferenceVersion = 1;

  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kPlaying = 1;
  static constexpr int32_t kStopped = 2;
  static constexpr int32_t kForward = 0;
  static constexpr int32_t kBackward = 1;

  static constexpr int kCodeClockDestroyed = 2;
  static constexpr int kCodePlayingForward = 7;
  static constexpr int kCodePlayingBackward = 8;
  static constexpr int kCodeStopped = 9;
  static constexpr int kCodeTimeChanged = 13;
  static constexpr int kCodeFullRange = 16;
  static constexpr int kCodeActiveRange = 17;
  static constexpr int kCodeSpeed = 18;
  static constexpr int kCodeRedraw = 31;
  static constexpr int kCodeRealTimeBatch = 42;
  static constexpr int kCodeRealTimeFrame = 43;

  // A range shorter than this (2^-23 s) is too short to loop over.
  static constexpr double kMinimumLoopLength = 1.1920928955078125e-7;

  // Idle, forward, speed 1, loop on; current time 0 s; full range 0..0 s set; active range
  // 0..0 s not set.
  VValdrinTimeManager();
  // Current time 0 s; notifies 9, 13 and 2 (a VHint naming the clock).
  ~VValdrinTimeManager() override;
  VValdrinTimeManager(const VValdrinTimeManager&) = delete;
  VValdrinTimeManager& operator=(const VValdrinTimeManager&) = delete;

  // --- time
  // The live time; outside the range it stops playback at the end (loop off) or wraps to the
  // other end and plays on (loop on), notifying 9, 13 and 7 or 8.
  VDouble GetCurrentTime();
  // While playing, notifies 13.
  void OnTimer();
  // Only when stopped and of the current time's quantity: clamped to the start and end times,
  // it becomes the current time (13). False, changing nothing, otherwise.
  bool SetTime(const VDouble& time);
  VDouble GetStartTime() const;
  VDouble GetEndTime() const;
  // 1 / the largest scale among the allocations' units (0.01 s for a unit of 100 per second);
  // 1 without allocations.
  double GetTimeStep() const;
  // The unit of the newest allocation that is not in "s", or null.
  VUnit* GetDisplayTimeUnit() const;

  // --- playback
  bool IsPlayingForward() const { return state_ == kPlaying && direction_ == kForward; }
  bool IsPlayingBackward() const { return state_ == kPlaying && direction_ == kBackward; }
  void PlayForward();
  void PlayBackward();
  // Only while playing: the time reached is kept, 9 then 13.
  void Stop();
  void GoToStart();
  void GoToEnd();
  // Only while not playing: a step of exactly 0 is the time step. The time is not clamped here;
  // the next GetCurrentTime brings it back into the range.
  void StepForward(VDouble step);
  void StepBackward(VDouble step);
  void SetSpeed(double speed);
  double GetSpeed() const { return speed_; }
  int32_t GetState() const { return state_; }
  int32_t GetDirection() const { return direction_; }
  bool GetLoop() const { return loop_ != 0; }
  void SetLoop(bool loop) { loop_ = loop ? 1 : 0; }

  // --- ranges
  VRange GetFullRange() const { return full_range_; }
  // Normalises the active range first: a set range of no length becomes the full range; a
  // longer one is cut to the full range and unset when nothing is left.
  VRange GetActiveRange();
  void SetActiveRangeEnabled(bool on);
  // The active range's start (end) moves to the time, never past the current time.
  void SetRangeStart(VDouble time);
  void SetRangeEnd(VDouble time);
  // Stops, then announces the full range (16), the active range (17) and the time (13).
  void ResetRange();
  // A range in a unit of another quantity than time is taken as seconds.
  void AddTimeAllocation(const VRange& range, const void* owner);
  // True when the owner had any; with none left the clock is idle.
  bool RemoveTimeAllocations(const void* owner);
  void RecalculateRange();
  const std::vector<std::unique_ptr<STimeAllocation>>& GetTimeAllocations() const {
    return allocations_;
  }

  // --- others' changes
  // 42 with realTime, else 13.
  void NotifyTimeChanged(bool realTime);
  // 43, then 31 with redraw.
  void NotifyRealTimeFrame(bool redraw);
  // Only with an active report. Unsynchronises the context and, with a partner, synchronises
  // the two (the partner loses a partner of its own).
  void SyncEventContexts(VEventContext* context, VEventContext* partner);
  const std::vector<SSync>& GetSyncPairs() const { return syncs_; }
  // The document's views dropped: when only the time bar (and the timebar view's root) still
  // observe the clock, it goes to the end and the time bar hides its event bars.
  void OnViewsClosed();

  // --- the time-state record
  void Write(VObjectStreamer& stream);
  // Owner: the view whose allocation gives the reference range of old percent times, or null.
  void Read(VObjectStreamer& stream, const void* owner);
  // The record after its version byte, for a reader that has read the version already.
  void ReadAfterVersion(VObjectStreamer& stream, const void* owner, uint8_t version);

  static void WriteTimeReference(VObjectStreamer& stream, const VDouble& time, VEventContext* upper,
                                 VEventContext* lower);
  static void WriteRangeReference(VObjectStreamer& stream, const VRange& range,
                                  VEventContext* upper, VEventContext* lower);
  static void ReadTimeReference(VObjectStreamer& stream, VDouble& target, VEventContext* first,
                                VEventContext* second);
  static void ReadRangeReference(VObjectStreamer& stream, VRange& target, VEventContext* first,
                                 VEventContext* second);

 private:
  void Anchor();
  void Play(int32_t direction);
  void Step(VDouble step, double sign);
  // The range that start and end times come from.
  const VRange& LimitRange() const;
  // The context at a stored path in the stream's report, or null.
  static VEventContext* FindContext(VObjectStreamer& stream, const std::string& path);
  void DissolvePairs(VObjectStreamer& stream);
  void ReadPairs(VObjectStreamer& stream, uint32_t count);
  void ReadOldTimeState(VObjectStreamer& stream, uint8_t version, VEventContext* upper,
                        VRange reference);

  int32_t state_ = kIdle;
  int32_t direction_ = kForward;
  double speed_ = 1.0;
  VDouble current_;
  VRange full_range_;
  VRange active_range_;
  std::vector<std::unique_ptr<STimeAllocation>> allocations_;
  uint32_t anchor_tick_ = 0;
  std::vector<SSync> syncs_;
  int32_t loop_ = 1;
};
