/*
 * Computes each gait parameter of a cycle on demand and keeps nothing between calls.
 * FromPreferences resolves the display units first, because a percent symbol changes the number
 * computed and not just its label. Compute then looks up the parameter's unit and picks a formula
 * by index. Formulas based on events end in RelativeTime, which measures a moment from the cycle's
 * start; a duration is passed as the start plus that duration, so one function serves both. The
 * limp index calls Compute again for the supports it combines.
 */
#include "datamodel/VTemporalParameters.h"

#include <cmath>

#include "datamodel/VDouble.h"
#include "foundation/C3VectorMath.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using c3math::Dot;
using c3math::Subtract;

// The names as the report tree shows them (fixed slots of 32 bytes in stored tables).
constexpr std::array<const char*, VTemporalParameters::kCount> kNames = {
    "Cadence",        "Stride Time",    "Opposite Foot Off", "Opposite Foot Contact", "Step Time",
    "Single Support", "Double Support", "Foot Off",          "Stride Length",         "Step Length",
    "Walking Speed",  "Step Width",     "Limp Index",
};

// A null unit counts as not percent, so RelativeTime then answers in seconds.
bool IsPercent(const VUnit* unit) { return unit && unit->GetSymbol() == "%"; }

double Length(const C3Vector& a) { return std::sqrt(Dot(a, a)); }

VDouble NoValue() { return VDouble(); }

}  // namespace

STemporalUnits STemporalUnits::FromPreferences(const VPreferences& preferences) {
  const VUnitManager& manager = VUnitManager::Instance();
  STemporalUnits units;
  units.cadence = manager.FindUnit(preferences.cadence_unit);
  units.foot_event = manager.FindUnit(preferences.foot_event_unit);
  units.step_time = manager.FindUnit(preferences.step_time_unit);
  units.support = manager.FindUnit(preferences.support_unit);
  units.speed = manager.FindUnit(preferences.speed_unit);
  units.length = manager.FindUnit(preferences.stride_step_length_unit);
  // Has to follow the speed lookup, whose result it copies; when the speed symbol is unknown too,
  // the length keeps the default unit.
  if (units.length == VUnitManager::GetDefaultUnit()) units.length = units.speed;
  return units;
}

std::string VTemporalParameters::GetName(int32_t index) {
  if (index < 0 || index >= kCount) return {};
  // The table is read by position, so its order must follow the Index enumeration.
  return kNames[static_cast<size_t>(index)];
}

bool VTemporalParameters::NeedsOppositeContext(int32_t index) {
  switch (index) {
    case kOppositeFootOff:
    case kOppositeFootContact:
    case kStepTime:
    case kSingleSupport:
    case kDoubleSupport:
    case kStepLength:
    case kStepWidth:
    // The limp index reads no opposite event itself, but the two supports it is built from do.
    case kLimpIndex:
      return true;
    default:
      return false;
  }
}

VUnit* VTemporalParameters::GetUnit(int32_t index, const STemporalUnits& units) {
  switch (index) {
    case kCadence:
      return units.cadence;
    case kStrideTime:
      return VUnitManager::Instance().FindUnit("s");
    case kOppositeFootOff:
    case kOppositeFootContact:
    case kFootOff:
      return units.foot_event;
    case kStepTime:
      return units.step_time;
    case kSingleSupport:
    case kDoubleSupport:
      return units.support;
    case kStrideLength:
    case kStepLength:
    case kStepWidth:
      return units.length;
    case kWalkingSpeed:
      return units.speed;
    case kLimpIndex:
      return VUnitManager::GetDefaultUnit();
    default:
      return nullptr;
  }
}

VDouble VTemporalParameters::RelativeTime(double time, VUnit* unit, double start, double end) {
  if (IsPercent(unit)) {
    // Written as a negation so that a NaN bound is refused along with an empty or reversed cycle.
    if (!(end > start)) return NoValue();
    // The result is not clamped: in a cycle from 1 s to 2 s, time 1.3 gives 30 and time 2.3 would
    // give 130.
    return VDouble((time - start) / (end - start) * 100, unit);
  }
  return VDouble(time - start, unit);
}

VDouble VTemporalParameters::Compute(int32_t index, const STemporalCycle& cycle,
                                     const STemporalUnits& units) {
  VUnit* unit = GetUnit(index, units);
  const double s = cycle.start;
  const double e = cycle.end;
  const bool has_length = e > s;
  switch (index) {
    case kCadence:
      if (!has_length) return NoValue();
      return VDouble(1 / (e - s), unit);
    case kStrideTime:
      return VDouble(e - s, unit);
    case kOppositeFootOff:
      if (!cycle.opposite_foot_off) return NoValue();
      return RelativeTime(*cycle.opposite_foot_off, unit, s, e);
    case kOppositeFootContact:
      if (!cycle.opposite_foot_contact) return NoValue();
      return RelativeTime(*cycle.opposite_foot_contact, unit, s, e);
    case kStepTime:
      // From the opposite foot contact to the end of the cycle.
      if (!cycle.opposite_foot_contact) return NoValue();
      // RelativeTime takes the start off again, leaving end minus contact: for a cycle from 1 to 2
      // s with contact at 1.5, 1 + 2 - 1.5 = 1.5, which becomes 0.5 s or 50 %.
      return RelativeTime(s + e - *cycle.opposite_foot_contact, unit, s, e);
    case kSingleSupport:
      // From the opposite foot off to the opposite foot contact.
      if (!cycle.opposite_foot_off || !cycle.opposite_foot_contact) return NoValue();
      // The start is added for the same reason: foot off at 1.1 and contact at 1.5 pass 1.4,
      // giving 0.4 s.
      return RelativeTime(s + *cycle.opposite_foot_contact - *cycle.opposite_foot_off, unit, s, e);
    case kDoubleSupport:
      // The initial double support (cycle start to opposite foot off) and the terminal one
      // (opposite foot contact to own foot off).
      if (!cycle.opposite_foot_off || !cycle.opposite_foot_contact || !cycle.foot_off) {
        return NoValue();
      }
      // Summing both phases and adding the start cancels it out of the expression: 1.1 + 1.6 - 1.5
      // = 1.2, giving 0.2 s.
      return RelativeTime(*cycle.opposite_foot_off + *cycle.foot_off - *cycle.opposite_foot_contact,
                          unit, s, e);
    case kFootOff:
      if (!cycle.foot_off) return NoValue();
      return RelativeTime(*cycle.foot_off, unit, s, e);
    case kLimpIndex: {
      const VDouble single = Compute(kSingleSupport, cycle, units);
      const VDouble dual = Compute(kDoubleSupport, cycle, units);
      if (!single.IsSet() || !dual.IsSet()) return NoValue();
      VDouble sum = single;
      sum += dual;
      double divisor = 0;
      // Both supports share one unit, so testing one is enough. The divisor comes down to the
      // cycle less the single support: with 40 % single and 20 % double, the sum is 60, the
      // divisor 100 - 60 + 20 = 60 and the index 1.
      if (IsPercent(single.GetUnit())) {
        divisor = 100 - sum.GetValue() + dual.GetValue();
      } else {
        // Supports held in seconds, whatever unit shows them: the stride time in seconds.
        const VDouble stride = Compute(kStrideTime, cycle, units);
        if (!stride.IsSet()) return NoValue();
        divisor = stride.GetValue() - sum.GetValue() + dual.GetValue();
      }
      return VDouble(sum.DividedBy(divisor).GetValue(), unit);
    }
    case kStrideLength:
    case kWalkingSpeed: {
      if (!cycle.own_at_start || !cycle.own_at_end) return NoValue();
      const double stride = Length(Subtract(*cycle.own_at_end, *cycle.own_at_start));
      if (index == kStrideLength) return VDouble(stride, unit);
      // Only the speed divides by the duration; the stride length above is still given for a cycle
      // of no length.
      if (!has_length) return NoValue();
      return VDouble(stride / (e - s), unit);
    }
    case kStepLength:
    case kStepWidth: {
      if (!cycle.own_at_start || !cycle.own_at_end || !cycle.opposite_at_contact) {
        return NoValue();
      }
      // The stride vector d and the own foot's end relative to the opposite foot w: the step
      // length is w's part along d, the step width what remains across it.
      const C3Vector d = Subtract(*cycle.own_at_end, *cycle.own_at_start);
      const C3Vector w = Subtract(*cycle.own_at_end, *cycle.opposite_at_contact);
      const double dd = Dot(d, d);
      // A foot that ends where it began gives no direction to project on, and the next line would
      // divide by zero.
      if (dd == 0) return NoValue();
      // A fraction of the stride, not a distance: d = (1.4, 0, 0) and w = (0.7, 0.1, 0) give 0.5,
      // so p is 0.7 long and 0.1 remains across.
      const double along = Dot(d, w) / dd;
      const C3Vector p{d.x * along, d.y * along, d.z * along};
      if (index == kStepLength) return VDouble(Length(p), unit);
      return VDouble(Length(Subtract(w, p)), unit);
    }
    default:
      return NoValue();
  }
}
