/*
 * Computes a report's playback time on demand from a stored time, a tick count and a speed, and
 * tells observers about each change. Views register time allocations; their union is the full
 * range, and a set active range narrows the limits that playback and SetTime use. While playing,
 * the live time is current_ plus or minus the time since the anchor, so code that fixes current_
 * or changes the speed must first read the live time and then anchor again. Observers may call
 * back into the clock during Notify, so the order of state changes and notifications matters.
 */
#include "views/VValdrinTimeManager.h"

#include <algorithm>

#include "datamodel/VEventContext.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VHintRange.h"
#include "platform/base/Clock.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VPlaybackClockServices.h"

namespace {

VUnit* Seconds() { return VUnitManager::Instance().FindUnit("s"); }

double Length(const VRange& range) { return range.GetMaximum() - range.GetMinimum(); }

}  // namespace

VValdrinTimeManager::VValdrinTimeManager()
    : current_(0.0, Seconds()),
      full_range_(0.0, 0.0, Seconds()),
      active_range_(0.0, 0.0, Seconds()) {
  // With the active range unset, LimitRange falls back to the full range.
  active_range_.SetStatus(VType::kStatusUnset);
}

// The time is reset before the first notification, and the message that the clock is going comes
// last, with a hint naming it, after observers have had the stop and the time change.
VValdrinTimeManager::~VValdrinTimeManager() {
  current_ = VDouble(0.0, Seconds());
  Notify(kCodeStopped, nullptr);
  Notify(kCodeTimeChanged, nullptr);
  VHint hint(this);
  Notify(kCodeClockDestroyed, &hint);
}

// Marks the moment at which current_ is valid. Elapsed time counts from here, so a change of
// current_ during playback without a new anchor would count the same milliseconds twice.
void VValdrinTimeManager::Anchor() { anchor_tick_ = plat::tick_count(); }

const VRange& VValdrinTimeManager::LimitRange() const {
  return active_range_.GetStatus() == VType::kStatusSet ? active_range_ : full_range_;
}

VDouble VValdrinTimeManager::GetStartTime() const {
  const VRange& range = LimitRange();
  return VDouble(range.GetMinimum(), range.GetUnit());
}

VDouble VValdrinTimeManager::GetEndTime() const {
  const VRange& range = LimitRange();
  return VDouble(range.GetMaximum(), range.GetUnit());
}

// Reading the time can change the clock: a time outside the limits stops or wraps it and notifies
// observers.
VDouble VValdrinTimeManager::GetCurrentTime() {
  VDouble candidate(current_);
  if (state_ == kPlaying) {
    // Unsigned 32-bit difference: the counter's wrap costs nothing.
    const uint32_t elapsed = plat::tick_count() - anchor_tick_;
    // Milliseconds become seconds, scaled by speed: 500 ticks at speed 2 give 500 * 0.001 * 2 = 1
    // s.
    const double delta = elapsed * 0.001 * speed_;
    candidate = direction_ == kForward ? current_ + delta : current_ - delta;
  }
  // Inside the range (limits included) the read has no other effect.
  const VRange& limits = LimitRange();
  if (!(limits.GetMinimum() > candidate.GetValue() || candidate.GetValue() > limits.GetMaximum())) {
    return candidate;
  }
  const VDouble start = GetStartTime();
  const VDouble end = GetEndTime();

  bool restart = false;
  if (!loop_) {
    candidate = direction_ == kForward ? end : start;
    // The limit and the stopped state are stored before notifying, so an observer that reads the
    // time inside the notification gets the limit and does not enter this branch again.
    current_ = candidate;
    state_ = kStopped;
    Notify(kCodeStopped, nullptr);
    VPlaybackClockServices::Get().UpdateFrameBars();
  } else {
    // The overshoot is dropped: over 0 to 10 s, a forward read at 10.3 s goes on from 0, not 0.3.
    candidate = direction_ == kForward ? start : end;
    // A clock that is not playing, for instance after a step beyond the limit, is moved to the
    // other end but not started.
    if (state_ == kPlaying) {
      current_ = candidate;
      state_ = kStopped;
      Notify(kCodeStopped, nullptr);
      restart = true;
    }
  }
  Anchor();
  current_ = candidate;
  Notify(kCodeTimeChanged, nullptr);
  // A range without length would wrap at every read: the clock stops there instead.
  if (restart && full_range_.IsSet() && Length(full_range_) > kMinimumLoopLength) {
    Notify(direction_ == kBackward ? kCodePlayingBackward : kCodePlayingForward, nullptr);
    // Anchored again because the observers just notified took time, which would otherwise count as
    // playback.
    Anchor();
    state_ = kPlaying;
  }
  return candidate;
}

void VValdrinTimeManager::OnTimer() {
  if (state_ == kPlaying) Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::Play(int32_t direction) {
  // A repeated request in the same direction must not anchor again, as that would throw away the
  // time played since the last anchor.
  if (state_ == kPlaying && direction_ == direction) return;
  // Turning round while playing keeps the time reached, rather than jumping back to where
  // playback began.
  if (state_ == kPlaying) current_ = GetCurrentTime();
  Notify(direction == kForward ? kCodePlayingForward : kCodePlayingBackward, nullptr);
  // The anchor follows the notification, so the time observers spend on it is not played.
  Anchor();
  state_ = kPlaying;
  direction_ = direction;
}

void VValdrinTimeManager::PlayForward() { Play(kForward); }
void VValdrinTimeManager::PlayBackward() { Play(kBackward); }

void VValdrinTimeManager::Stop() {
  if (state_ != kPlaying) return;
  // Read before the state changes: elapsed time is added only while playing, so the other order
  // would fall back to the time of the last anchor.
  current_ = GetCurrentTime();
  state_ = kStopped;
  Notify(kCodeStopped, nullptr);
  Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::GoToStart() {
  state_ = kStopped;
  // This is the start of the active range when one is set, otherwise of the full range. Both
  // notifications go out even if the clock was already stopped there.
  current_ = GetStartTime();
  Anchor();
  Notify(kCodeStopped, nullptr);
  Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::GoToEnd() {
  state_ = kStopped;
  current_ = GetEndTime();
  Anchor();
  Notify(kCodeStopped, nullptr);
  Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::Step(VDouble step, double sign) {
  if (state_ == kPlaying) return;
  // A zero step takes the finest step of the allocations: with 0.01 s, a clock at 2 s moves
  // forward to 2.01 s.
  if (step.GetValue() == 0.0) step.SetValue(GetTimeStep());
  current_ = current_ + sign * step.GetValue();
  Anchor();
  Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::StepForward(VDouble step) { Step(step, 1.0); }
void VValdrinTimeManager::StepBackward(VDouble step) { Step(step, -1.0); }

// An idle clock refuses as well as a playing one. With limits 0 to 10 s, a time of 12 s is stored
// as 10 s and still returns true. No anchor is needed because Play sets one before it starts.
bool VValdrinTimeManager::SetTime(const VDouble& time) {
  if (state_ != kStopped) return false;
  if (!time.GetUnit()->IsQuantity(current_.GetUnit()->GetQuantityName())) return false;
  VDouble clamped(time);
  const VDouble start = GetStartTime();
  const VDouble end = GetEndTime();
  if (clamped.GetValue() < start.GetValue()) clamped.SetValue(start.GetValue());
  if (clamped.GetValue() > end.GetValue()) clamped.SetValue(end.GetValue());
  current_ = clamped;
  Notify(kCodeTimeChanged, nullptr);
  return true;
}

void VValdrinTimeManager::SetSpeed(double speed) {
  if (speed == speed_) return;
  // The time played so far is fixed at the old speed first. Otherwise, 4 s after an anchor, going
  // from speed 1 to 2 would make the time jump from 4 s to 8 s.
  current_ = GetCurrentTime();
  Anchor();
  speed_ = speed;
  VHintDouble hint(VDouble(speed), this);
  Notify(kCodeSpeed, &hint);
}

// This getter changes the stored range, so a call can also move the limits that LimitRange
// returns. Within a full range of 0 to 10 s, an active range of 8 to 12 s becomes 8 to 10 s.
VRange VValdrinTimeManager::GetActiveRange() {
  if (active_range_.GetStatus() == VType::kStatusSet) {
    if (Length(active_range_) == 0.0) {
      active_range_ = full_range_;
    } else {
      active_range_.Intersect(full_range_);
      if (Length(active_range_) == 0.0) active_range_.SetStatus(VType::kStatusUnset);
    }
  }
  return active_range_;
}

// Only the status changes here; the stored limits stay and apply again when the range is switched
// back on, unless RecalculateRange has replaced them meanwhile.
void VValdrinTimeManager::SetActiveRangeEnabled(bool on) {
  active_range_.SetStatus(on ? VType::kStatusSet : VType::kStatusUnset);
  Notify(kCodeActiveRange, nullptr);
}

// With a full range of 0 to 10 s and the clock at 4 s, a start of -1 s becomes 0, while 5 s is
// refused. The end comes from LimitRange, so without a set active range it is the full range's
// end.
void VValdrinTimeManager::SetRangeStart(VDouble time) {
  const double end = GetEndTime().GetValue();
  if (time.GetValue() >= end) return;
  if (time.GetValue() < full_range_.GetMinimum()) time.SetValue(full_range_.GetMinimum());
  // The current time never leaves the active range through a new limit.
  if (time.GetValue() > GetCurrentTime().GetValue()) return;
  active_range_.Set(std::min(time.GetValue(), end), std::max(time.GetValue(), end));
  Notify(kCodeActiveRange, nullptr);
}

void VValdrinTimeManager::SetRangeEnd(VDouble time) {
  const double start = GetStartTime().GetValue();
  if (time.GetValue() <= start) return;
  if (time.GetValue() > full_range_.GetMaximum()) time.SetValue(full_range_.GetMaximum());
  // Checked after the cut to the full range, so the value compared with the current time is the
  // one that would be stored.
  if (GetCurrentTime().GetValue() > time.GetValue()) return;
  active_range_.Set(start, time.GetValue());
  Notify(kCodeActiveRange, nullptr);
}

void VValdrinTimeManager::ResetRange() {
  Stop();
  VHintRange hint(full_range_, this);
  Notify(kCodeFullRange, &hint);
  Notify(kCodeActiveRange, nullptr);
  Notify(kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::AddTimeAllocation(const VRange& range, const void* owner) {
  auto allocation = std::make_unique<STimeAllocation>();
  allocation->range = range;
  allocation->owner = owner;
  // The limits are in seconds already; only the unit is wrong for another quantity.
  const std::string time_quantity = plat::res::load_string(resources::ids::kQuantityTime);
  if (allocation->range.GetUnit()->GetQuantityName() != time_quantity) {
    allocation->range.SetUnit(Seconds());
  }
  allocations_.push_back(std::move(allocation));
  // The first allocation makes an idle clock ready to use; a playing or stopped clock keeps its
  // state.
  if (state_ == kIdle) state_ = kStopped;
  VHintDouble hint(VDouble(speed_), this);
  Notify(kCodeSpeed, &hint);
  RecalculateRange();
}

bool VValdrinTimeManager::RemoveTimeAllocations(const void* owner) {
  const auto removed = std::erase_if(
      allocations_,
      [owner](const std::unique_ptr<STimeAllocation>& a) { return a->owner == owner; });
  // Set before the recalculation, so observers of the new full range already see the clock as
  // idle. The recalculation and its notification happen even if the owner had no allocation.
  if (allocations_.empty()) state_ = kIdle;
  RecalculateRange();
  return removed > 0;
}

void VValdrinTimeManager::RecalculateRange() {
  full_range_.Set(0.0, 0.0);
  for (const auto& allocation : allocations_) full_range_.Unite(allocation->range);
  VHintRange hint(full_range_, this);
  Notify(kCodeFullRange, &hint);

  if (active_range_.GetStatus() != VType::kStatusSet) {
    // An unset active range follows the full range, so enabling it later starts from the current
    // limits. The status is set last to make sure it stays unset.
    active_range_.Set(full_range_.GetMinimum(), full_range_.GetMaximum());
    active_range_.SetUnit(full_range_.GetUnit());
    active_range_.SetStatus(VType::kStatusUnset);
    return;
  }
  // With an empty full range a set active range is left untouched and not announced, so it is
  // still there when views register again.
  if (Length(full_range_) > 0.0) {
    active_range_.Intersect(full_range_);
    if (Length(active_range_) == 0.0) active_range_.SetStatus(VType::kStatusUnset);
    Notify(kCodeActiveRange, nullptr);
  }
}

// Units with scales 1 and 100 give 1 / 100 = 0.01. A largest scale of 0 gives 1 instead of a
// division by zero.
double VValdrinTimeManager::GetTimeStep() const {
  double largest = 0.0;
  bool any = false;
  for (const auto& allocation : allocations_) {
    const double scale = allocation->range.GetUnit()->GetScale();
    if (!any || scale > largest) largest = scale;
    any = true;
  }
  if (!any || largest == 0.0) return 1.0;
  return 1.0 / largest;
}

VUnit* VValdrinTimeManager::GetDisplayTimeUnit() const {
  // New allocations are appended, so walking backwards meets the newest first.
  for (auto it = allocations_.rbegin(); it != allocations_.rend(); ++it) {
    VUnit* unit = (*it)->range.GetUnit();
    if (unit->GetSymbol() != "s") return unit;
  }
  return nullptr;
}

void VValdrinTimeManager::NotifyTimeChanged(bool realTime) {
  Notify(realTime ? kCodeRealTimeBatch : kCodeTimeChanged, nullptr);
}

void VValdrinTimeManager::NotifyRealTimeFrame(bool redraw) {
  Notify(kCodeRealTimeFrame, nullptr);
  if (redraw) Notify(kCodeRedraw, nullptr);
}

void VValdrinTimeManager::SyncEventContexts(VEventContext* context, VEventContext* partner) {
  if (!VPlaybackClockServices::Get().IsReportActive()) return;
  // Takes every pair led by the context out, and the context's partner with it.
  auto unsync = [this](VEventContext* node) {
    const std::string path = node->GetPath(true, 0);
    for (auto it = syncs_.begin(); it != syncs_.end();) {
      if (it->context_path != path) {
        ++it;
        continue;
      }
      // The erase already yields the next pair, so the iterator is not advanced here as well.
      it = syncs_.erase(it);
      node->SetPartner(nullptr);
    }
  };
  if (context) unsync(context);
  if (!partner || !context) return;
  // The partner must not lead a pair itself, or changes could run along a chain. With A to B and B
  // to C stored, synchronising A with B removes both and stores A to B alone.
  unsync(partner);
  syncs_.push_back({context->GetPath(true, 0), partner->GetPath(true, 0)});
  context->SetPartner(partner);
}

void VValdrinTimeManager::OnViewsClosed() {
  using Role = VPlaybackClockServices::ObserverRole;
  VPlaybackClockServices& services = VPlaybackClockServices::Get();
  int time_bars = 0;
  int timebar_roots = 0;
  size_t count = 0;
  Position pos = 0;
  for (VObservationNode* node = GetFirstObserver(pos); node; node = GetNextObserver(pos)) {
    ++count;
    const Role role = services.GetObserverRole(*node);
    if (role == Role::kTimeBar) ++time_bars;
    if (role == Role::kTimebarRoot) ++timebar_roots;
  }
  // The total count shows whether anyone else is observing: a time bar, its root and one graph
  // make 3, so neither test holds and the clock stays where it is.
  const bool only_bar = count == 1 && time_bars == 1;
  const bool bar_and_root = count == 2 && time_bars == 1 && timebar_roots == 1;
  if (!only_bar && !bar_and_root) return;
  GoToEnd();
  services.HideTimeBarEventBars();
}
