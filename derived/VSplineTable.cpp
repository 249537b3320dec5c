/*
 * Turns scattered valid samples into evenly indexed tables of a smoothed curve or its derivatives.
 * Samples go in through Append, Fit smooths them once and prepares polynomial pieces, and Tabulate
 * then reads those pieces for whichever derivative is wanted. Points appended after a fit have no
 * effect on the curve until Fit runs again.
 */
#include "derived/VSplineTable.h"

#include <cmath>
#include <limits>

#include "datamodel/VData.h"
#include "datamodel/VRange.h"
#include "derived/gcv/GcvSpline.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

VUnit* DerivativeUnit(VUnit* unit, int32_t order) {
  if (!unit) unit = VUnitManager::GetDefaultUnit();
  VUnit* second = VUnitManager::Instance().FindUnit("s");
  // Order 2 divides twice, giving unit/s/s; order 0 returns the unit itself, and a null quotient
  // ends the loop.
  for (int32_t i = 0; i < order && unit; ++i) unit = unit->Divide(*second);
  return unit;
}

double FitModeValue(int32_t mode, double mode_value, const VUnit* unit) {
  if ((mode != 3 && mode != -3) || !unit) return mode_value;
  const double scale = unit->GetScale();
  if (!std::isfinite(scale) || scale == 0.0) return mode_value;
  // A variance scales with the square of the unit: with scale 10, 0.5 becomes 0.005.
  return mode_value / (scale * scale);
}

std::optional<VFrameSpan> VFrameSpan::Of(const VData& data) {
  const VRange& range = data.GetRange();
  const VUnit* unit = data.GetTimeUnit();
  if (!range.IsSet() || !unit) return std::nullopt;
  VFrameSpan span;
  span.scale = unit->GetScale();
  span.offset = unit->GetOffset();
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(span.scale > 0.0) || !std::isfinite(span.scale) || !std::isfinite(span.offset))
    return std::nullopt;
  const double first = (range.GetMinimum() - span.offset) * span.scale;
  const double last = (range.GetMaximum() - span.offset) * span.scale;
  // Frame numbers must fit the tables' indices.
  constexpr double kLimit = std::numeric_limits<int32_t>::max() / 2;
  // Checked before the casts, since converting an out-of-range double to int32_t is undefined.
  // Half the integer range also keeps last - first + 1 from overflowing.
  if (!(std::fabs(first) < kLimit) || !(std::fabs(last) < kLimit)) return std::nullopt;
  span.first = static_cast<int32_t>(first);
  span.last = static_cast<int32_t>(last);
  if (span.last < span.first) return std::nullopt;
  return span;
}

void VSplinePoints::Append(int32_t frame, double time, double value) {
  if (times_.empty()) first_valid_ = frame;
  last_valid_ = frame;
  times_.push_back(time);
  values_.push_back(value);
}

bool VSplinePoints::Fit(int32_t half_order, int32_t mode, double mode_value) {
  // Cleared first, so a refused refit cannot leave an earlier curve in use.
  fitted_ = false;
  half_order_ = half_order;
  const int32_t n = Count();
  // A half order of 2, a cubic, needs at least four points.
  if (half_order < 1 || half_order > kMaxHalfOrder || n < 2 * half_order) return false;
  std::vector<double> weights_x(times_.size(), 1.0);
  const double weight_y = 1.0;
  const int32_t sets = 1;
  coefficients_.assign(times_.size(), 0.0);
  std::vector<double> work(static_cast<size_t>(gcv::gcvspl_work_size(n, half_order)), 0.0);
  int32_t error = 0;
  gcv::GcvSpline spline;
  spline.GCVSPL(times_.data(), values_.data(), &n, weights_x.data(), &weight_y, &half_order, &n,
                &sets, &mode, &mode_value, coefficients_.data(), &n, work.data(), &error);
  fitted_ = error == 0 && pieces_.Prepare(half_order, n, times_.data(), coefficients_.data());
  return fitted_;
}

void VSplinePoints::Tabulate(const VFrameSpan& span, int32_t derivative,
                             std::vector<double>& table) const {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  table.assign(static_cast<size_t>(span.Count()), kNaN);
  if (!fitted_) return;
  int32_t interval = 0;
  for (int32_t frame = first_valid_; frame <= last_valid_; ++frame) {
    if (!span.Contains(frame)) continue;
    // The Contains test above keeps this index inside the table. With a span of 10 to 20 and valid
    // frames 12 to 18, frame 12 fills entry 2, while entries 0, 1, 9 and 10 stay NaN.
    table[static_cast<size_t>(frame - span.first)] =
        pieces_.Evaluate(derivative, span.TimeOf(frame), &interval);
  }
}
