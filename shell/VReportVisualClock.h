#pragma once
// A report's playback clock as the drawing layer's root nodes follow and drive it. The report
// document owns one over its own clock; the shell's drawing services hand out the active
// report's.
//
// User-interface thread only.

#include "drawing/IVisualClock.h"

class VValdrinTimeManager;

class VReportVisualClock : public IVisualClock {
 public:
  explicit VReportVisualClock(VValdrinTimeManager& clock) : clock_(clock) {}

  VObservationNode& GetClockNode() override;
  double GetCurrentTime() const override;
  bool SetTime(const VType& time) override;
  VRange GetActiveRange() const override;
  VRange GetFullRange() const override;
  void ResetRange() override;
  void SetActiveRangeEnabled(bool enabled) override;
  void SetRangeStart(const VType& start) override;
  void SetRangeEnd(const VType& end) override;
  bool GetLoop() const override;
  void SetLoop(bool loop) override;
  VUnit* GetDisplayTimeUnit() const override;
  void SyncEventContexts(VEventContext* context, VEventContext* with) override;
  void AddTimeAllocation(const VRange& range, const void* owner) override;
  bool RemoveTimeAllocations(const void* owner) override;

 private:
  VValdrinTimeManager& clock_;
};
