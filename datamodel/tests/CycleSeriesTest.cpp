/*
 * Checks how a time series is read by cycle: a value at a percentage of one cycle, whether
 * included cycles hold a value, and the running average of cycle curves with its deviation. The
 * fixture gives a trial two cycles, 1 to 2 s and 2 to 3 s, and adds ramps to it whose value is the
 * time in seconds times a scale, so each expected number can be worked out from the time. Series
 * with fewer samples stop early and stand for data that do not reach a cycle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/EnvelopeDouble.h"
#include "datamodel/tests/EventContextSupport.h"

namespace cycle_series_test {

using namespace eventtest;

namespace {

// Time series of a trial with the context Left (foot contacts at 1, 2 and 3 s).
class CycleSeriesTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    left_ = AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}});
    // Clears the masks of both cycles; tests that exclude one set its bit again.
    left_->SetMasks(0, 0);
  }

  // A series at 100 frames per second from 0 s, frame f holding f / 100 * scale, in a folder of
  // the type below the trial.
  VDataTimeDoubles* AddSeries(const std::string& name, double scale, int32_t frames,
                              uint32_t folder_type = element_type::kAngles) {
    // Series of the same folder type share one folder, which is made when the first of them is
    // added.
    VTreeNode* folder = trial_->FindNodeOfType(folder_type);
    if (!folder) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(folder_type);
      trial_->AddChild(made.get(), true);
      folder = made.get();
    }
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(4.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    // The frame count stays 400 even when fewer samples follow. The rate is thus 100 per second
    // for each series, and one with 120 samples simply ends at 1.19 s.
    const VDouble frame_count(400);
    series->SetProperty("FrameRange", "", &frame_count);
    for (int32_t f = 0; f < frames; ++f)
      series->AppendValue(std::make_unique<VDouble>(f / 100.0 * scale), nullptr);
    folder->AddData(series.get());
    return series.get();
  }

  // An unset value is given as -1, which none of these ramps reaches, so a missing point fails the
  // comparison instead of passing as 0.
  static double Point(const VDataTimeSeries& series, int32_t i, bool deviation = false) {
    const VType& value = deviation ? series.GetDeviationAt(i) : series.GetValueAt(i);
    return value.IsSet() ? value.AsDouble() : -1;
  }

  VEventContext* left_ = nullptr;
};

TEST_F(CycleSeriesTest, ValueAtCyclePercent_InterpolatesWithinTheCycle) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", 10, 401);
  // 60 % of the cycle from 1 to 2 s is 1.6 s, and the ramp of scale 10 holds 16 there. In the next
  // cycle 25 % is 2.25 s, hence 22.5.
  std::unique_ptr<VType> value = knee->ValueAtCyclePercent(0, 60, false);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->AsDouble(), 16.0, 1e-4);
  value = knee->ValueAtCyclePercent(1, 25, false);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->AsDouble(), 22.5, 1e-4);
  EXPECT_FALSE(knee->ValueAtCyclePercent(2, 50, false));  // no third cycle
  EXPECT_FALSE(knee->ValueAtCyclePercent(-1, 50, false));
  // The middle of the first cycle is 1.5 s, but the last sample lies at 1.19 s.
  VDataTimeDoubles* short_series = AddSeries("LHip", 10, 120);
  EXPECT_FALSE(short_series->ValueAtCyclePercent(0, 50, false));  // past the samples
}

TEST_F(CycleSeriesTest, HasValue_LooksOnlyInsideIncludedCycles) {
  EXPECT_TRUE(AddSeries("LKneeAngles", 10, 401)->HasValue());
  EXPECT_FALSE(AddSeries("LEarly", 10, 80)->HasValue());  // samples end before the first cycle
  // The samples end at 1.49 s: they cover part of the first cycle and none of the second.
  VDataTimeDoubles* first_cycle_only = AddSeries("LFirst", 10, 150);
  EXPECT_TRUE(first_cycle_only->HasValue());
  // Bit 0 stands for the first cycle. With it masked only the cycle from 2 s on is left, where
  // this series has no samples.
  left_->SetMasks(0b01, 0b01);
  EXPECT_FALSE(first_cycle_only->HasValue());

  // Kinetic data look at the excluded mask: hidden alone does not matter to them.
  left_->SetMasks(0, 0);
  VDataTimeDoubles* moment = AddSeries("LKneeMoment", 1, 150, element_type::kKineticData);
  EXPECT_TRUE(moment->HasValue());
  // Changing the excluded mask takes the value from the moment, while the angle series keeps its
  // own, so the two kinds of data are judged by different masks.
  left_->ToggleCycleMask(0, VEventContext::kExcludedMask, false);
  EXPECT_FALSE(moment->HasValue());
  EXPECT_TRUE(first_cycle_only->HasValue());
}

TEST_F(CycleSeriesTest, AddToAverage_AddsAndRemovesCycleCurves) {
  VDataTimeDoubles* slow = AddSeries("LKneeAngles", 10, 401);
  VDataTimeDoubles* fast = AddSeries("LHipAngles", 20, 401);
  VRef<VDataTimeDoubles> average = MakeRef<VDataTimeDoubles>();
  // The result is the number of curves now in the average. 101 points give one per percent, so
  // point 60 is the value at 1.6 s.
  EXPECT_EQ(average->AddToAverage(*slow, 0, 101, true), 1);
  ASSERT_EQ(average->GetValueCount(), 101);
  EXPECT_NEAR(Point(*average, 0), 10.0, 1e-4);
  EXPECT_NEAR(Point(*average, 60), 16.0, 1e-4);
  EXPECT_NEAR(Point(*average, 100), 20.0, 1e-4);

  EXPECT_EQ(average->AddToAverage(*fast, 0, 101, true), 2);
  // The curves hold 16 and 32 at this point, so the mean is 24. Each lies 8 away from it, and the
  // deviation divides by the count less one: sqrt((64 + 64) / 1) = sqrt(128).
  EXPECT_NEAR(Point(*average, 60), 24.0, 1e-4);
  EXPECT_NEAR(Point(*average, 60, true), std::sqrt(128.0), 1e-3);

  // With false the curve is taken out again, which must restore the mean of 16; the single curve
  // left has a deviation of 0, not an unset one.
  EXPECT_EQ(average->AddToAverage(*fast, 0, 101, false), 1);
  EXPECT_NEAR(Point(*average, 60), 16.0, 1e-4);
  EXPECT_NEAR(Point(*average, 60, true), 0.0, 1e-4);

  // A curve without a value in its included cycles changes nothing.
  VDataTimeDoubles* early = AddSeries("LEarly", 10, 80);
  EXPECT_EQ(average->AddToAverage(*early, 0, 101, true), 1);
}

using envelopetest::Doubler;
using envelopetest::EnvelopeServices;

TEST_F(CycleSeriesTest, AddToAverage_EnvelopesAnalogueSignalsForTheAverageOnly) {
  EnvelopeServices services;
  ScopedDataModelServices scope(services);
  VDataTimeDoubles* emg = AddSeries("LEMG", 1, 401, element_type::kAnalogueData);
  VRef<VDataTimeDoubles> average = MakeRef<VDataTimeDoubles>();
  // With 11 points, point 5 is the middle of the cycle, 1.5 s; the signal holds 1.5 there and the
  // doubling envelope makes it 3.
  average->AddToAverage(*emg, 0, 11, true);
  EXPECT_NEAR(Point(*average, 5), 3.0, 1e-4);
  // The signal holds no deviations: the envelope gives none either, and one curve has no spread.
  EXPECT_NEAR(Point(*average, 5, true), 0.0, 1e-9);
  EXPECT_EQ(emg->GetFunction(), nullptr);
  EXPECT_EQ(Doubler::live, 0);

  // With this preference set the signal is averaged as it stands, so the same point gives 1.5. A
  // fresh average keeps the enveloped curve out of the result.
  VPreferences::Instance().assume_enveloped_emg = 1;
  VRef<VDataTimeDoubles> plain = MakeRef<VDataTimeDoubles>();
  plain->AddToAverage(*emg, 0, 11, true);
  EXPECT_NEAR(Point(*plain, 5), 1.5, 1e-4);
}

}  // namespace

}  // namespace cycle_series_test
