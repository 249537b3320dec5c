#include <gtest/gtest.h>

#include <string>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/EventContextSupport.h"

namespace cycle_parameter_test {

using namespace eventtest;

namespace {

using P = VTemporalParameters;

class CycleParameterTest : public EventContextTest {
 protected:
  // A toe marker at 100 frames per second over 4 s, at (t, y, 0) metres.
  VDataTimeVectors* AddToe(VTreeNode& folder, const std::string& name, double y,
                           const std::string& context) {
    VRef<VDataTimeVectors> toe = MakeRef<VDataTimeVectors>();
    toe->SetName(name);
    toe->SetContextName(context);
    const VDouble period(4.0, U("s"));
    const VDouble frames(400);
    toe->SetProperty("TimePeriod", "", &period);
    toe->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f)
      toe->AppendValue(std::make_unique<VVector>(f / 100.0, y, 0.0, U("m")), nullptr);
    folder.AddData(toe.get());
    return toe.get();
  }
  VTreeNode* AddFolder(VTreeNode& parent, VRef<VTreeNode> folder) {
    parent.AddChild(folder.get(), true);
    return folder.get();
  }
  void Store(VTreeNode& analysis, const std::string& name, double value) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetValueAt(0, std::make_unique<VDouble>(value, U("m/s")), nullptr);
    analysis.AddData(data.get());
  }
};

TEST_F(CycleParameterTest, StoredValues_AreFoundByContextLetterOrNameAlone) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FC, 2.0}});
  VTreeNode* analysis = AddFolder(*trial_, MakeRef<VTreeNode>(element_type::kAnalysis));
  Store(*analysis, "Walking Speed", 1.1);
  EXPECT_DOUBLE_EQ(left->GetCycleParameter(P::kWalkingSpeed, 0).GetValue(), 1.1);
  Store(*analysis, "LWalking Speed", 1.2);
  EXPECT_DOUBLE_EQ(left->GetCycleParameter(P::kWalkingSpeed, 0).GetValue(), 1.2);
  Store(*analysis, "Left Walking Speed", 1.3);
  const VDouble speed = left->GetCycleParameter(P::kWalkingSpeed, 0);
  EXPECT_DOUBLE_EQ(speed.GetValue(), 1.3);
  EXPECT_EQ(speed.GetUnit()->GetSymbol(), "m/s") << "as stored";

  // Nothing stored under any of the names: computed from the events.
  EXPECT_DOUBLE_EQ(left->GetCycleParameter(P::kStrideTime, 0).GetValue(), 1.0);
}

TEST_F(CycleParameterTest, WithoutTheOtherSide_OnlyTheOwnEventParametersAreComputed) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FO, 1.6}, {FC, 2.0}});
  AddFolder(*trial_, MakeRef<VTreeNodeSubject>());
  for (int32_t k = 0; k < P::kCount; ++k) {
    const bool computed = k == P::kCadence || k == P::kStrideTime || k == P::kFootOff;
    EXPECT_EQ(left->GetCycleParameter(k, 0).IsSet(), computed) << P::GetName(k);
  }
  EXPECT_NEAR(left->GetCycleParameter(P::kFootOff, 0).GetValue(), 60, 1e-9);
  EXPECT_FALSE(left->GetCycleParameter(13, 0).IsSet());
  EXPECT_FALSE(left->GetCycleParameter(P::kCadence, 5).IsSet()) << "no such cycle";
}

// The step time: the sibling "Right" is the other side when there are no markers.
TEST_F(CycleParameterTest, StepTime_FromTheSiblingSide) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FC, 2.2}});
  VEventContext* right = AddContext("Right", {{FC, 1.6}, {FC, 2.8}});
  const VRange cycle = left->GetCycleRange(0, false);
  VPreferences::Instance().step_time_unit = "s";
  EXPECT_NEAR(left->GetTemporalParameter(P::kStepTime, cycle).GetValue(), 0.6, 1e-12);
  VPreferences::Instance().step_time_unit = "%";
  EXPECT_NEAR(left->GetTemporalParameter(P::kStepTime, cycle).GetValue(), 50, 1e-9);
  // And the other way round: the left contact at 2.2 s lies in the right cycle 1.6 - 2.8 s.
  EXPECT_NEAR(right->GetCycleParameter(P::kOppositeFootContact, 0).GetValue(), 50, 1e-9);
}

TEST_F(CycleParameterTest, FootMarkers_NameTheOtherSideAndGiveTheDistances) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FO, 1.6}, {FC, 2.0}});
  AddContext("Right", {{FC, 0.5}, {FO, 1.15}, {FC, 1.5}, {FC, 2.5}});
  left->SetMasks(0, 0);
  VTreeNode* subject = AddFolder(*trial_, MakeRef<VTreeNodeSubject>());
  AddToe(*subject, "LTOE", 0.1, "Left");
  AddToe(*subject, "RTOE", -0.1, "Right");
  // Cycle 1.0 - 2.0 s: the right foot is off at 1.15 s and on at 1.5 s; the left toe moves
  // 1 m; at the right contact the right toe is 0.5 m behind and 0.2 m beside the left toe's end.
  EXPECT_NEAR(left->GetCycleParameter(P::kSingleSupport, 0).GetValue(), 0.35, 1e-9);
  EXPECT_NEAR(left->GetCycleParameter(P::kDoubleSupport, 0).GetValue(), 0.25, 1e-9);
  EXPECT_NEAR(left->GetCycleParameter(P::kStrideLength, 0).GetValue(), 1.0, 1e-6);
  EXPECT_NEAR(left->GetCycleParameter(P::kStepLength, 0).GetValue(), 0.5, 1e-6);
  EXPECT_NEAR(left->GetCycleParameter(P::kStepWidth, 0).GetValue(), 0.2, 1e-6);
  EXPECT_NEAR(left->GetCycleParameter(P::kLimpIndex, 0).GetValue(), 0.6 / 0.65, 1e-9);
  EXPECT_NEAR(left->GetCycleParameterAtTime(P::kWalkingSpeed, 1.7).GetValue(), 1.0, 1e-6);
}

// Both foot markers in one context: the opposite-side parameters use the context's own events.
TEST_F(CycleParameterTest, BothMarkersInOneContext_UseItsOwnEventsForTheOtherSide) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FO, 1.6}, {FC, 2.0}});
  VTreeNode* subject = AddFolder(*trial_, MakeRef<VTreeNodeSubject>());
  AddToe(*subject, "LTOE", 0.1, "Left");
  AddToe(*subject, "RTOE", -0.1, "Left");
  EXPECT_NEAR(left->GetCycleParameter(P::kOppositeFootOff, 0).GetValue(), 60, 1e-9);
  EXPECT_NEAR(left->GetCycleParameter(P::kOppositeFootContact, 0).GetValue(), 0, 1e-9);
}

TEST_F(CycleParameterTest, AContextOutsideATrial_HasNoParameters) {
  VRef<VEventContext> loose = MakeRef<VEventContext>("Left");
  AddEvent(*loose, FC, 1.0);
  AddEvent(*loose, FC, 2.0);
  EXPECT_FALSE(loose->GetCycleParameter(P::kStrideTime, 0).IsSet());
}

}  // namespace

}  // namespace cycle_parameter_test
