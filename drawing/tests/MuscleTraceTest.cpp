// A muscle's quantities drawn as graph traces over a knee driven by marker trajectories: the
// trace samples the muscle function at every frame of the muscle's time range.

#include <gtest/gtest.h>

#include "derived/VDataFunctionMuscleLength.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "derived/tests/KneeMuscleModel.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/tests/VisualTestSupport.h"

namespace {

// Adds a pane to the knee model's fixture. The tests release no trace themselves; they leave that
// to the pane.
class MuscleTraceTest : public knee_model::KneeModelTest {
 protected:
  void SetUp() override {
    KneeModelTest::SetUp();
    pane_ = new VVisualCache;
  }
  void TearDown() override {
    // The pane goes first, while the base fixture still has the muscle that the traces were made
    // from.
    pane_->Release();
    KneeModelTest::TearDown();
  }
  VVisualGraphTrace* TraceOf(VDataFunction* function) {
    return drawingtest::Add(pane_, new VVisualGraphTrace(muscle_.get(), function, 0x0000FF));
  }

  VVisualCache* pane_ = nullptr;
};

}  // namespace

TEST_F(MuscleTraceTest, MomentArmTraceHoldsTheCylindersRadiusAtEveryFrame) {
  VVisualGraphTrace* trace = TraceOf(new VDataFunctionMuscleMomentArm(knee_, 0));
  const std::vector<double>& values = trace->GetSamples().GetValues();
  // Frames count from 0 up to and including kLastFrame, hence one sample more than its number.
  ASSERT_EQ(values.size(), static_cast<size_t>(knee_model::kLastFrame + 1));
  // A muscle wrapped on a cylinder keeps the same lever arm at any knee angle, so each sample is
  // compared with one constant.
  for (double value : values) EXPECT_NEAR(value, knee_model::kRadius, 1e-12);
  EXPECT_DOUBLE_EQ(trace->GetRate(), knee_model::kRate);
}

TEST_F(MuscleTraceTest, LengthTraceRisesWithKneeFlexion) {
  VVisualGraphTrace* trace = TraceOf(new VDataFunctionMuscleLength(0));
  const std::vector<double>& values = trace->GetSamples().GetValues();
  ASSERT_EQ(values.size(), static_cast<size_t>(knee_model::kLastFrame + 1));
  EXPECT_NEAR(values.front(), SampledLength(0), 1e-8);
  EXPECT_NEAR(values.back(), SampledLength(knee_model::kLastFrame), 1e-8);
  // With the two ends checked above, this shows that no frame in between lies below the first
  // sample or above the last.
  EXPECT_NEAR(trace->GetValueRange().GetMinimum(), SampledLength(0), 1e-8);
  EXPECT_NEAR(trace->GetValueRange().GetMaximum(), SampledLength(knee_model::kLastFrame), 1e-8);
}
