// A muscle's colour from its EMG channel: the channel's envelope, taken in percent of the
// activation range over the whole channel, placed in the colour range and blended between the
// low and the high colour, or switched at the threshold. The channel holds volts, a thousand
// samples a second, under the knee muscle that runs at a hundred frames a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "derived/VDataFunctionEnvelope.h"
#include "derived/expr/VExpressionLanguage.h"
#include "derived/tests/KneeMuscleModel.h"
#include "prefstore/VPreferences.h"

namespace {

using knee_model::kLastFrame;

constexpr int32_t kEmgRate = 1000;
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kRed = 0x000000FF;

class MuscleActivationTest : public knee_model::KneeModelTest {
 protected:
  void SetUp() override {
    KneeModelTest::SetUp();
    RegisterExpressionServices();
    muscles_ = MakeRef<VTreeNode>(element_type::kMuscles);
    subject_->AddChild(muscles_.get(), true);
    muscles_->AddData(muscle_.get());
    // A burst of up to 2 mV that swells and fades over the trial, on a 0.1 mV floor.
    channel_ = MakeRef<VDataTimeDoubles>();
    channel_->SetName("RRF");
    const int32_t last = kLastFrame * kEmgRate / 100;
    for (int32_t i = 0; i <= last; ++i) {
      const double swell = std::sin(std::numbers::pi * i / last);
      const double volts = (0.0001 + 0.002 * swell * swell) * (i % 2 == 0 ? 1.0 : -1.0);
      channel_->SetValueAt(i, std::make_unique<VDouble>(volts, U("V")), nullptr);
    }
    const VRange period(0.0, static_cast<double>(last) / kEmgRate, U("s"));
    const VRange frames(0, last);
    channel_->SetProperty("TimePeriod", "", &period);
    channel_->SetProperty("FrameRange", "", &frames);
    subject_->AddData(channel_.get());
    muscle_->SetEmgChannel(channel_.get());
  }
  void TearDown() override {
    channel_ = nullptr;
    muscles_ = nullptr;
    KneeModelTest::TearDown();
  }

  // The envelope of the channel at the muscle's frame, in percent of its lowest and highest.
  double Percent(int32_t frame) {
    VDataFunctionEnvelope envelope;
    double low = INFINITY;
    double high = -INFINITY;
    for (int32_t i = 0; i < channel_->GetValueCount(); ++i) {
      const double v = envelope.Evaluate(*channel_, i, false)->AsDouble();
      low = std::min(low, v);
      high = std::max(high, v);
    }
    const double v = envelope.Evaluate(*channel_, frame * kEmgRate / 100, false)->AsDouble();
    return (v - low) / (high - low) * 100.0;
  }

  static uint32_t Blend(double percent) {
    const double f = percent / 100.0;
    return static_cast<uint32_t>(255.0 * f) | (static_cast<uint32_t>(255.0 * (1.0 - f)) << 16);
  }

  VRef<VTreeNode> muscles_;
  VRef<VDataTimeDoubles> channel_;
};

TEST_F(MuscleActivationTest, TheColourFollowsTheEnvelopeInPercentOfItsRange) {
  ASSERT_EQ(muscle_->GetDefinition().low_colour, kBlue);
  ASSERT_EQ(muscle_->GetDefinition().high_colour, kRed);
  ASSERT_TRUE(muscle_->GetDefinition().normalise);
  ASSERT_TRUE(muscle_->GetDefinition().blend);
  for (int32_t frame : {10, 25, 40, 60, 90}) {
    const double percent = Percent(frame);
    ASSERT_GT(percent, 0.0);
    ASSERT_LT(percent, 100.0);
    EXPECT_EQ(muscle_->GetActivationColour(frame), Blend(percent)) << frame;
  }
  // The range is the envelope's over the whole channel, in the channel's unit.
  const VRange& range = muscle_->GetActivationRange();
  ASSERT_TRUE(range.IsSet());
  EXPECT_LT(range.GetMinimum(), 0.0005);
  EXPECT_GT(range.GetMaximum(), 0.001);
  // The quietest stretch is the low colour, the loudest the high one.
  int32_t quiet = 0;
  int32_t loud = 0;
  for (int32_t frame = 0; frame <= kLastFrame; ++frame) {
    if (Percent(frame) < Percent(quiet)) quiet = frame;
    if (Percent(frame) > Percent(loud)) loud = frame;
  }
  EXPECT_EQ(muscle_->GetActivationColour(quiet), kBlue);
  EXPECT_EQ(muscle_->GetActivationColour(loud), kRed);
}

TEST_F(MuscleActivationTest, ThresholdSwitchesAboveItAndVoltsWithoutPercentStayLow) {
  VDataMuscle::SDefinition& d = muscle_->GetDefinition();
  d.blend = false;
  const double at = Percent(40);
  d.threshold = at;
  EXPECT_EQ(muscle_->GetActivationColour(40), kBlue) << "exactly the threshold is low";
  d.threshold = at - 1e-6;
  EXPECT_EQ(muscle_->GetActivationColour(40), kRed);
  // Raw volts against the colour range of 0 to 100 never pass the threshold.
  d.normalise = false;
  d.threshold = 50;
  for (int32_t frame = 0; frame <= kLastFrame; frame += 10)
    EXPECT_EQ(muscle_->GetActivationColour(frame), kBlue) << frame;
}

TEST_F(MuscleActivationTest, WithoutChannelPlaceOrSamplesTheColourIsLow) {
  // Another channel forgets the range found for the first.
  EXPECT_EQ(muscle_->GetActivationColour(50), Blend(Percent(50)));
  ASSERT_TRUE(muscle_->GetActivationRange().IsSet());
  VRef<VDataTimeDoubles> flat = MakeRef<VDataTimeDoubles>();
  for (int32_t i = 0; i < 10; ++i)
    flat->SetValueAt(i, std::make_unique<VDouble>(0.001, U("V")), nullptr);
  subject_->AddData(flat.get());
  muscle_->SetEmgChannel(flat.get());
  EXPECT_FALSE(muscle_->GetActivationRange().IsSet());
  // A channel without a time unit: the frame cannot be found.
  EXPECT_EQ(muscle_->GetActivationColour(50), kBlue);
  // A constant channel has no range to take percent of: low, never a colour out of nothing.
  const VRange period(0.0, 0.009, U("s"));
  const VRange frames(0, 9);
  flat->SetProperty("TimePeriod", "", &period);
  flat->SetProperty("FrameRange", "", &frames);
  EXPECT_EQ(muscle_->GetActivationColour(0), kBlue);
  // Past the channel's end, and without a channel at all.
  muscle_->SetEmgChannel(channel_.get());
  EXPECT_EQ(muscle_->GetActivationColour(kLastFrame + 50), kBlue);
  muscle_->SetEmgChannel(nullptr);
  EXPECT_EQ(muscle_->GetActivationColour(50), kBlue);
}

}  // namespace
