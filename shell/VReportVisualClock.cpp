/*
 * Passes each call of the clock interface straight to the report's time manager, turning the
 * interface's VType times into VDouble on the way in and the current time into a plain double on
 * the way out. No time, range or loop state is kept here, so every reader and driver of the report
 * works on the same clock. The manager is held by reference and must outlive this object.
 */
#include "shell/VReportVisualClock.h"

#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "views/VValdrinTimeManager.h"

VObservationNode& VReportVisualClock::GetClockNode() { return clock_; }

double VReportVisualClock::GetCurrentTime() const { return clock_.GetCurrentTime().GetValue(); }

bool VReportVisualClock::SetTime(const VType& time) { return clock_.SetTime(VDouble(time)); }

VRange VReportVisualClock::GetActiveRange() const { return clock_.GetActiveRange(); }

VRange VReportVisualClock::GetFullRange() const { return clock_.GetFullRange(); }

void VReportVisualClock::ResetRange() { clock_.ResetRange(); }

void VReportVisualClock::SetActiveRangeEnabled(bool enabled) {
  clock_.SetActiveRangeEnabled(enabled);
}

void VReportVisualClock::SetRangeStart(const VType& start) { clock_.SetRangeStart(VDouble(start)); }

void VReportVisualClock::SetRangeEnd(const VType& end) { clock_.SetRangeEnd(VDouble(end)); }

bool VReportVisualClock::GetLoop() const { return clock_.GetLoop(); }

void VReportVisualClock::SetLoop(bool loop) { clock_.SetLoop(loop); }

VUnit* VReportVisualClock::GetDisplayTimeUnit() const { return clock_.GetDisplayTimeUnit(); }

void VReportVisualClock::SyncEventContexts(VEventContext* context, VEventContext* with) {
  clock_.SyncEventContexts(context, with);
}

void VReportVisualClock::AddTimeAllocation(const VRange& range, const void* owner) {
  clock_.AddTimeAllocation(range, owner);
}

// Matches on the same pointer that AddTimeAllocation was given; it is passed on untyped and never
// looked through here.
bool VReportVisualClock::RemoveTimeAllocations(const void* owner) {
  return clock_.RemoveTimeAllocations(owner);
}
