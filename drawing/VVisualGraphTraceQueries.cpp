// What labels and cursors ask of a graph trace: the value and pixel at a time, the colour there,
// and the time under a pixel column.

#include <algorithm>
#include <cmath>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VisualHelpers.h"
#include "units/VUnit.h"

namespace {

using drawing::IsPercent;
using drawing::SpanOf;

}  // namespace

// Reads value and deviation at a time given in the data's own time. Both start as NaN, so an early
// false leaves no stale numbers behind. The ends of the time range count as inside, and a missing
// sample gives false although the time is in range.
bool VVisualGraphTrace::ValueAtTime(double time, double& value, double& deviation) {
  value = NaN();
  deviation = NaN();
  if (!time_range_.IsSet() || time < time_range_.GetMinimum() || time > time_range_.GetMaximum())
    return false;
  const double rate = samples_.GetRate();
  if (display_mode_ == kModeAverage) {
    if (!context_) return false;
    const std::vector<VGraphSpan> cycles = ShownCycles();
    const VGraphSpan* reference = nullptr;
    for (const VGraphSpan& cycle : cycles) {
      // In average mode the time must lie in a shown cycle, since the mean is taken at the same
      // share of the cycles; where two cycles share a border, the later entry is used.
      if (cycle.minimum <= time && time <= cycle.maximum) reference = &cycle;
    }
    if (!reference) return false;
    value = samples_.CycleMeanAndStdev(time, &deviation, cycles, *reference);
  } else {
    // Sample 0 stands at the start of the time range: with a start of 1.5 and a rate of 50, time
    // 2.5 is position 50.
    const double x = (time - time_range_.GetMinimum()) * rate;
    value = InterpolateSamples(samples_.GetValues(), x);
    deviation =
        samples_.GetDeviations().empty() ? 0.0 : InterpolateSamples(samples_.GetDeviations(), x);
  }
  return !std::isnan(value);
}

// The outputs are first set to a break point and an unset value that still carries the axis unit,
// so a caller can use them after a false. Hidden or disabled traces answer false.
bool VVisualGraphTrace::ValueAndPoint(const VDouble& time, VDouble& value, plat::Point& point) {
  point = VGraphTraceSamples::kBreak;
  value = VDouble(0.0, value_axis_.GetUnit());
  value.SetStatus(VType::kStatusUnset);
  if (!time.IsSet() || !enabled_ || !visible_) return false;
  if (!context_window_.IsSet()) UpdateContextWindow();
  double t = time.AsDouble();
  if (IsPercent(time.GetUnit())) {
    if (!context_window_.IsSet()) return false;
    // Percent counts along the context window: 40 % of a window from 2.0 to 4.0 is 2.8. Such a
    // time is already relative to this trace's window, so it skips the partner mapping below.
    t = t * (context_window_.GetMaximum() - context_window_.GetMinimum()) * 0.01 +
        context_window_.GetMinimum();
  } else if (context_) {
    // A time of a synchronised partner's cycle reads the same phase of this context's cycle.
    t = context_->MapTimeToPartner(t, true);
  }
  double v = 0.0;
  double deviation = 0.0;
  if (!ValueAtTime(t, v, deviation)) return false;
  PrepareSamples();
  // Taken after PrepareSamples, so the pixel is worked out from the window as that call leaves it.
  const VGraphSpan window = SpanOf(window_);
  if (!window.set) return false;
  point = {samples_.TimeToX(t, window), samples_.ValueToY(v)};
  value = VDouble(v, value_axis_.GetUnit());
  return true;
}

// Without a context, in no-context mode or for an unset time, the trace's plain colour is the
// answer; otherwise the colour depends on where the time lies in the context.
uint32_t VVisualGraphTrace::ColourAt(const VDouble& time) {
  if (!context_ || display_mode_ == kModeNoContext || !time.IsSet()) return GetColour();
  double t = time.AsDouble();
  if (IsPercent(time.GetUnit()) && context_window_.IsSet()) {
    t = t * (context_window_.GetMaximum() - context_window_.GetMinimum()) * 0.01 +
        context_window_.GetMinimum();
  }
  return ContextColourAt(t);
}

// Converts a time only when the requested axis is in percent and the time is not. In the other
// cases, and when ToCyclePercent gives NaN, the time comes back unchanged.
VDouble VVisualGraphTrace::TimeOnAxis(const VDouble& time) {
  if (!time.IsSet() || IsPercent(time.GetUnit()) || !IsPercent(requested_time_axis_.GetUnit()))
    return time;
  if (!context_window_.IsSet()) UpdateContextWindow();
  double t = time.AsDouble();
  // The same phase the curve's point is read at (ValueAndPoint).
  if (context_) t = context_->MapTimeToPartner(t, true);
  const double percent = ToCyclePercent(t);
  if (std::isnan(percent)) return time;
  return VDouble(percent, requested_time_axis_.GetUnit());
}

bool VVisualGraphTrace::TimeAndValueAtPixel(int32_t x, VDouble& time, VDouble& value,
                                            plat::Point& point) {
  point = VGraphTraceSamples::kBreak;
  const plat::Rect rect = GetRect();
  if (!window_.IsSet() || rect.right <= rect.left) return false;
  // The test above ensures that left is below right, which std::clamp relies on. Columns outside
  // the rectangle read its nearest edge.
  x = std::clamp(x, rect.left, rect.right);
  // The cast keeps the division from being an integer one. In a rectangle from 100 to 300 with a
  // window from 0 to 2, column 150 gives 0.5.
  const double t = double(x - rect.left) / (rect.right - rect.left) *
                       (window_.GetMaximum() - window_.GetMinimum()) +
                   window_.GetMinimum();
  const bool found = ValueAndPoint(VDouble(t, window_.GetUnit()), value, point);
  // The time is filled in even when no value is found there, so a cursor can still show its
  // position.
  time = VDouble(t, window_.GetUnit());
  const VUnit* axis = requested_time_axis_.GetUnit();
  if (IsPercent(axis) && context_window_.IsSet()) {
    const double width = context_window_.GetMaximum() - context_window_.GetMinimum();
    if (width > 0.0) {
      // On a percent axis the time is reported in percent of the context window: 2.5 in a window
      // from 2 to 4 becomes 25. A window of zero width keeps the plain time.
      time = VDouble((t - context_window_.GetMinimum()) * 100.0 / width, const_cast<VUnit*>(axis));
    }
  }
  if (!found) point = VGraphTraceSamples::kBreak;
  return found;
}

// ---------------------------------------------------------------- the trace operations

double VVisualGraphTrace::ValueAt(double time) {
  double value = 0.0;
  double deviation = 0.0;
  if (!ValueAtTime(time, value, deviation)) return NaN();
  const double span = value_range_.GetMaximum() - value_range_.GetMinimum();
  if (!(span != 0.0)) return NaN();
  return (value - value_range_.GetMinimum()) / span;
}

// The bare number is taken in the window's unit. On false, value keeps what it held, while point
// has been set to the break point.
bool VVisualGraphTrace::GetValueAndPoint(double time, double& value, plat::Point& point) {
  VDouble found;
  if (!ValueAndPoint(VDouble(time, window_.GetUnit()), found, point)) return false;
  value = found.AsDouble();
  return true;
}

uint32_t VVisualGraphTrace::GetColourAt(double time) {
  return ColourAt(VDouble(time, window_.GetUnit()));
}

// The time comes back as a bare number, in percent when the requested axis is in percent and in
// the window's unit otherwise; the caller has to know which applies.
bool VVisualGraphTrace::TimeAtPixel(int32_t x, double& time, double& value, plat::Point& point) {
  VDouble t;
  VDouble v;
  const bool found = TimeAndValueAtPixel(x, t, v, point);
  time = t.AsDouble();
  value = v.AsDouble();
  return found;
}
