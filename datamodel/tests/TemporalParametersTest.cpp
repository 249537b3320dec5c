#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleMean.h"
#include "datamodel/VString.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "prefstore/VPreferences.h"

namespace {

using P = VTemporalParameters;

class TemporalParametersTest : public valuetest::ValueTest {
 protected:
  static VPreferences& Prefs() { return VPreferences::Instance(); }
  static STemporalUnits Units() { return STemporalUnits::FromPreferences(Prefs()); }
  static std::string Text(const VDouble& value) { return value.AsVString(true).GetText(); }

  // A left cycle from 1.0 to 2.2 s of a straight walk along x: the right foot leaves the ground
  // at 1.12 s and lands at 1.6 s, the left foot leaves at 1.78 s. The left toe moves 1.3 m over
  // the stride; the right toe stands 0.65 m behind the left toe's end position, 0.2 m to the
  // side, when it lands.
  static STemporalCycle Walk() {
    STemporalCycle cycle;
    cycle.start = 1.0;
    cycle.end = 2.2;
    cycle.opposite_foot_off = 1.12;
    cycle.opposite_foot_contact = 1.6;
    cycle.foot_off = 1.78;
    cycle.own_at_start = C3Vector(0.0, 0.1, 0.0);
    cycle.own_at_end = C3Vector(1.3, 0.1, 0.0);
    cycle.opposite_at_contact = C3Vector(0.65, -0.1, 0.0);
    return cycle;
  }
};

TEST_F(TemporalParametersTest, NamesAndOppositeSides) {
  const char* names[] = {
      "Cadence",       "Stride Time",    "Opposite Foot Off", "Opposite Foot Contact",
      "Step Time",     "Single Support", "Double Support",    "Foot Off",
      "Stride Length", "Step Length",    "Walking Speed",     "Step Width",
      "Limp Index"};
  for (int32_t k = 0; k < P::kCount; ++k) {
    EXPECT_EQ(P::GetName(k), names[k]);
    EXPECT_LT(P::GetName(k).size(), 32u) << "the names fit their 32-byte slots";
  }
  EXPECT_EQ(P::GetName(13), "");
  EXPECT_EQ(P::GetName(-1), "");
  for (int32_t k : {0, 1, 7, 8, 10}) EXPECT_FALSE(P::NeedsOppositeContext(k)) << k;
  for (int32_t k : {2, 3, 4, 5, 6, 9, 11, 12}) EXPECT_TRUE(P::NeedsOppositeContext(k)) << k;
}

// The first case: a stride of 1.10 s is 2 steps in 1.10 s, 109.09 steps a minute.
TEST_F(TemporalParametersTest, StrideOf1_10s_GivesStrideTimeAndCadenceInStepsPerMinute) {
  STemporalCycle cycle;
  cycle.start = 1.0;
  cycle.end = 2.1;
  const VDouble stride = P::Compute(P::kStrideTime, cycle, Units());
  EXPECT_NEAR(stride.GetValue(), 1.10, 1e-12);
  EXPECT_EQ(Text(stride), "1.10 s");

  const VDouble cadence = P::Compute(P::kCadence, cycle, Units());
  EXPECT_NEAR(cadence.GetValue(), 1 / 1.1, 1e-12) << "held per second";
  EXPECT_EQ(cadence.GetUnit()->GetSymbol(), "steps/min");
  EXPECT_NEAR(cadence.GetUnit()->FromBase(cadence.GetValue()), 120 / 1.1, 1e-9);
  EXPECT_EQ(Text(cadence), "109 steps/min");

  Prefs().cadence_unit = "Hz";
  EXPECT_EQ(Text(P::Compute(P::kCadence, cycle, Units())), "0.91 Hz");
}

TEST_F(TemporalParametersTest, FootEventsAndStepTime_InPercentOrSeconds) {
  STemporalCycle cycle;
  cycle.start = 1.0;
  cycle.end = 2.1;
  cycle.opposite_foot_off = 1.55;
  // (1.55 - 1.0) / 1.1 * 100
  EXPECT_NEAR(P::Compute(P::kOppositeFootOff, cycle, Units()).GetValue(), 50, 1e-9);
  EXPECT_EQ(P::Compute(P::kOppositeFootOff, cycle, Units()).GetUnit()->GetSymbol(), "%");

  cycle.end = 2.2;
  cycle.opposite_foot_contact = 1.6;
  // 2.2 - 1.6 seconds; (2.2 - 1.6) / 1.2 * 100 percent.
  EXPECT_NEAR(P::Compute(P::kStepTime, cycle, Units()).GetValue(), 0.6, 1e-12);
  Prefs().step_time_unit = "%";
  EXPECT_NEAR(P::Compute(P::kStepTime, cycle, Units()).GetValue(), 50, 1e-9);
  Prefs().step_time_unit = "ms";
  const VDouble in_ms = P::Compute(P::kStepTime, cycle, Units());
  EXPECT_NEAR(in_ms.GetValue(), 0.6, 1e-12) << "held in seconds";
  EXPECT_EQ(Text(in_ms), "600 ms");

  Prefs().foot_event_unit = "s";
  EXPECT_NEAR(P::Compute(P::kOppositeFootContact, cycle, Units()).GetValue(), 0.6, 1e-12);
}

TEST_F(TemporalParametersTest, AllThirteen_ForAWalkWorkedOutByHand) {
  const STemporalCycle walk = Walk();
  const struct {
    int32_t index;
    double expected;
    const char* unit;
  } cases[] = {
      {P::kCadence, 1 / 1.2, "steps/min"},  // 100 steps/min
      {P::kStrideTime, 1.2, "s"},
      {P::kOppositeFootOff, 0.12 / 1.2 * 100, "%"},     // 10
      {P::kOppositeFootContact, 0.6 / 1.2 * 100, "%"},  // 50
      {P::kStepTime, 2.2 - 1.6, "s"},
      {P::kSingleSupport, 1.6 - 1.12, "s"},                   // 0.48
      {P::kDoubleSupport, (1.12 - 1.0) + (1.78 - 1.6), "s"},  // 0.30
      {P::kFootOff, 0.78 / 1.2 * 100, "%"},                   // 65
      {P::kStrideLength, 1.3, "m"},
      {P::kStepLength, 0.65, "m"},
      {P::kWalkingSpeed, 1.3 / 1.2, "m/s"},
      {P::kStepWidth, 0.2, "m"},
      {P::kLimpIndex, (0.48 + 0.30) / (1.2 - 0.48), "?"},  // 1.0833
  };
  for (const auto& c : cases) {
    const VDouble value = P::Compute(c.index, walk, Units());
    EXPECT_TRUE(value.IsSet()) << P::GetName(c.index);
    EXPECT_NEAR(value.GetValue(), c.expected, 1e-9) << P::GetName(c.index);
    EXPECT_EQ(value.GetUnit()->GetSymbol(), c.unit) << P::GetName(c.index);
  }
  EXPECT_EQ(Text(P::Compute(P::kCadence, walk, Units())), "100.0 steps/min");
}

TEST_F(TemporalParametersTest, StepLengthAndWidth_SplitAlongAndAcrossAnObliqueStride) {
  // The same walk turned by 30 degrees about the vertical: lengths and widths do not change.
  STemporalCycle walk = Walk();
  const double c = std::cos(std::numbers::pi / 6);
  const double s = std::sin(std::numbers::pi / 6);
  auto turn = [&](const C3Vector& v) {
    return C3Vector(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
  };
  walk.own_at_start = turn(*walk.own_at_start);
  walk.own_at_end = turn(*walk.own_at_end);
  walk.opposite_at_contact = turn(*walk.opposite_at_contact);
  EXPECT_NEAR(P::Compute(P::kStrideLength, walk, Units()).GetValue(), 1.3, 1e-9);
  EXPECT_NEAR(P::Compute(P::kStepLength, walk, Units()).GetValue(), 0.65, 1e-9);
  EXPECT_NEAR(P::Compute(P::kStepWidth, walk, Units()).GetValue(), 0.2, 1e-9);
}

// The limp index compares the supports with the rest of the cycle; with the supports in percent
// the cycle is 100.
TEST_F(TemporalParametersTest, LimpIndex_IsTheSameInSecondsPercentAndMilliseconds) {
  const double expected = (0.48 + 0.30) / (1.2 - 0.48);
  for (const char* unit : {"s", "%", "ms"}) {
    Prefs().support_unit = unit;
    EXPECT_NEAR(P::Compute(P::kLimpIndex, Walk(), Units()).GetValue(), expected, 1e-9) << unit;
  }
  Prefs().support_unit = "%";
  EXPECT_NEAR(P::Compute(P::kSingleSupport, Walk(), Units()).GetValue(), 40, 1e-9);
  EXPECT_NEAR(P::Compute(P::kDoubleSupport, Walk(), Units()).GetValue(), 25, 1e-9);
}

TEST_F(TemporalParametersTest, MissingInputs_GiveNoValue) {
  STemporalCycle bare;
  bare.start = 1.0;
  bare.end = 2.0;
  for (int32_t k = 0; k < P::kCount; ++k) {
    const bool computed = k == P::kCadence || k == P::kStrideTime;
    EXPECT_EQ(P::Compute(k, bare, Units()).IsSet(), computed) << P::GetName(k);
  }
  // Without the opposite foot marker only the step length and width are missing.
  STemporalCycle one_foot = Walk();
  one_foot.opposite_at_contact.reset();
  for (int32_t k = 0; k < P::kCount; ++k) {
    const bool computed = k != P::kStepLength && k != P::kStepWidth;
    EXPECT_EQ(P::Compute(k, one_foot, Units()).IsSet(), computed) << P::GetName(k);
  }
  // A stride that does not move cannot be split into step length and width.
  STemporalCycle standing = Walk();
  standing.own_at_end = standing.own_at_start;
  EXPECT_FALSE(P::Compute(P::kStepLength, standing, Units()).IsSet());
  EXPECT_NEAR(P::Compute(P::kStrideLength, standing, Units()).GetValue(), 0, 1e-12);
  // A cycle of no length has no cadence, speed or percent.
  STemporalCycle empty = Walk();
  empty.end = empty.start;
  for (int32_t k : {P::kCadence, P::kWalkingSpeed, P::kFootOff}) {
    EXPECT_FALSE(P::Compute(k, empty, Units()).IsSet()) << P::GetName(k);
  }
  EXPECT_FALSE(P::Compute(13, Walk(), Units()).IsSet());
}

TEST_F(TemporalParametersTest, Units_FollowTheTemporalPreferences) {
  Prefs().stride_step_length_unit = "cm";
  Prefs().speed_unit = "km/h";
  EXPECT_EQ(Text(P::Compute(P::kStrideLength, Walk(), Units())), "130 cm");
  EXPECT_EQ(Text(P::Compute(P::kWalkingSpeed, Walk(), Units())), "3.90 km/h");
  // A length unit that names no unit falls back on the speed unit.
  Prefs().stride_step_length_unit = "furlongs";
  EXPECT_EQ(Units().length->GetSymbol(), "km/h");
  // An unknown event unit shows seconds from the cycle start without a unit.
  Prefs().foot_event_unit = "beats";
  const VDouble foot_off = P::Compute(P::kFootOff, Walk(), Units());
  EXPECT_NEAR(foot_off.GetValue(), 0.78, 1e-12);
  EXPECT_EQ(foot_off.GetUnit(), VUnitManager::GetDefaultUnit());
}

TEST_F(TemporalParametersTest, RelativeTime_PercentOfTheCycleOrSecondsFromItsStart) {
  VUnit* percent = U("%");
  VUnit* seconds = U("s");
  EXPECT_NEAR(P::RelativeTime(1.55, percent, 1.0, 2.1).GetValue(), 50, 1e-9);
  EXPECT_NEAR(P::RelativeTime(1.55, seconds, 1.0, 2.1).GetValue(), 0.55, 1e-12);
  EXPECT_EQ(P::RelativeTime(1.55, seconds, 1.0, 2.1).GetUnit(), seconds);
  EXPECT_NEAR(P::RelativeTime(0.5, percent, 1.0, 2.0).GetValue(), -50, 1e-9)
      << "a time before the cycle is not clipped";
}

// Values of another quantity are left out of the sum; they must be left out of the count too.
TEST_F(TemporalParametersTest, Mean_CountsOnlyTheValuesItAdds) {
  VDoubleMean mean;
  EXPECT_FALSE(mean.GetMean().IsSet());
  EXPECT_TRUE(mean.Add(VDouble(1.0, U("s"))));
  EXPECT_FALSE(mean.Add(VDouble(100.0, U("m"))));
  EXPECT_FALSE(mean.Add(VDouble()));
  EXPECT_TRUE(mean.Add(VDouble(0.003, U("ms"))));
  EXPECT_EQ(mean.GetCount(), 2);
  EXPECT_NEAR(mean.GetMean().GetValue(), (1.0 + 0.003) / 2, 1e-12);
  EXPECT_EQ(mean.GetMean().GetUnit(), U("s")) << "the first value's unit";
}

}  // namespace
