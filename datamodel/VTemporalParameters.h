#pragma once
// The thirteen temporal parameters of gait and the formulas that give them for one gait cycle
// from its event times and the foot markers' positions. The data operation that fills a trial's
// Analysis folder (VOperationDataCalcTempParams) and the event contexts' per-cycle read-outs
// both gather a cycle's inputs and compute here.
//
// Values are held in base units (seconds, per second, metres, metres per second); the unit a
// value carries only chooses how it is shown. The exception is a time relative to the cycle
// computed for a unit whose symbol is "%": it is held in percent of the cycle.
//
// The units come from the temporal preferences ("Temporal Prefs"): symbols resolved through the
// unit manager, where an unknown symbol gives the default unit "?" (no unit).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/C3Vector.h"

class VDouble;
class VPreferences;
class VUnit;

// What one gait cycle offers the formulas: its start and end (seconds), the events found inside
// it, and the foot markers' positions (base units). A missing entry makes the parameters that
// need it come back without a value.
struct STemporalCycle {
  double start = 0;
  double end = 0;
  // Events of the opposite side's context inside the cycle.
  std::optional<double> opposite_foot_off;
  std::optional<double> opposite_foot_contact;
  // The own foot off inside the cycle.
  std::optional<double> foot_off;
  // The own foot marker at the cycle's start and end; the opposite foot marker at the opposite
  // foot contact.
  std::optional<C3Vector> own_at_start;
  std::optional<C3Vector> own_at_end;
  std::optional<C3Vector> opposite_at_contact;
};

// The units the parameters are shown in, as the temporal preferences name them.
struct STemporalUnits {
  VUnit* cadence = nullptr;
  VUnit* foot_event = nullptr;
  VUnit* step_time = nullptr;
  VUnit* support = nullptr;
  // Stride length, step length and step width: the length unit, or the speed unit when the
  // length unit's symbol names no unit.
  VUnit* length = nullptr;
  VUnit* speed = nullptr;

  static STemporalUnits FromPreferences(const VPreferences& preferences);
};

class VTemporalParameters {
 public:
  enum Index : int32_t {
    kCadence = 0,
    kStrideTime = 1,
    kOppositeFootOff = 2,
    kOppositeFootContact = 3,
    kStepTime = 4,
    kSingleSupport = 5,
    kDoubleSupport = 6,
    kFootOff = 7,
    kStrideLength = 8,
    kStepLength = 9,
    kWalkingSpeed = 10,
    kStepWidth = 11,
    kLimpIndex = 12,
  };
  static constexpr int32_t kCount = 13;

  // "Cadence" ... "Limp Index": the names the parameters go by in the report tree. Empty for an
  // index outside 0..12.
  static std::string GetName(int32_t index);
  // The parameters that need the opposite side's context: 2 to 6, 9, 11 and 12.
  static bool NeedsOppositeContext(int32_t index);
  // The unit of the parameter: seconds for stride time, the default unit for the limp index,
  // otherwise the preference's unit. Null for an index outside 0..12.
  static VUnit* GetUnit(int32_t index, const STemporalUnits& units);

  // The time expressed for the unit: in percent of the cycle from start to end when the unit's
  // symbol is "%", otherwise seconds from the cycle's start. A cycle of no length has no
  // percent, and gives no value.
  static VDouble RelativeTime(double time, VUnit* unit, double start, double end);

  // One parameter of the cycle; a value without status when an input it needs is missing.
  static VDouble Compute(int32_t index, const STemporalCycle& cycle, const STemporalUnits& units);
};
