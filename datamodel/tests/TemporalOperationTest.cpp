#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VOperationDataCalcTempParams.h"
#include "datamodel/VString.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/EventContextSupport.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/TreeDoubles.h"
#include "office/VExcelExport.h"
#include "platform/office/Workbook.h"

namespace temporal_operation_test {

using namespace eventtest;

namespace {

using P = VTemporalParameters;

// A trial of a walk along x at 1 m/s. Left: foot contacts at 1, 2 and 3 s, foot offs 0.6 s
// after the contacts before them. Right: contacts at 0.5, 1.5 and 2.5 s, foot offs at 1.15 and
// 2.15 s. The left toe runs along y = 0.1 and the right toe along y = -0.1, both at x = t.
class TemporalOperationTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    left_ = AddContext("Left", {{FO, 0.6}, {FC, 1.0}, {FO, 1.6}, {FC, 2.0}, {FO, 2.6}, {FC, 3.0}});
    right_ = AddContext("Right", {{FC, 0.5}, {FO, 1.15}, {FC, 1.5}, {FO, 2.15}, {FC, 2.5}});
    left_->SetMasks(0, 0);
    right_->SetMasks(0, 0);
    VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
    trial_->AddChild(subject.get(), true);
    subject_ = subject.get();
  }
  void TearDown() override {
    services_.active = nullptr;
    EventContextTest::TearDown();
  }

  // A toe marker at 100 frames per second over 4 s, at (t, y, 0) metres.
  VDataTimeVectors* AddToe(const std::string& name, double y, const std::string& context) {
    VRef<VDataTimeVectors> toe = MakeRef<VDataTimeVectors>();
    toe->SetName(name);
    toe->SetContextName(context);
    const VDouble period(4.0, U("s"));
    const VDouble frames(400);
    toe->SetProperty("TimePeriod", "", &period);
    toe->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f) {
      toe->AppendValue(std::make_unique<VVector>(f / 100.0, y, 0.0, U("m")), nullptr);
    }
    subject_->AddData(toe.get());
    return toe.get();
  }
  void AddToes() {
    AddToe("LTOE", 0.1, "Left");
    AddToe("RTOE", -0.1, "Right");
  }

  void Run(VTreeNode* node) {
    services_.refreshed.clear();
    VOperationDataCalcTempParams operation(node);
    operation.Redo();
  }

  VTreeNode* Analysis() { return trial_->FindNodeOfType(element_type::kAnalysis); }
  // The values of the Analysis folder by name.
  std::map<std::string, const VType*> Values() {
    std::map<std::string, const VType*> values;
    VTreeNode* analysis = Analysis();
    if (!analysis) return values;
    for (int32_t i = 0; i < analysis->GetDataCount(); ++i) {
      values[analysis->GetData(i)->GetDisplayName()] = &analysis->GetData(i)->GetValueAt(0);
    }
    return values;
  }
  double ValueOf(const std::string& name) {
    const auto values = Values();
    const auto found = values.find(name);
    return found == values.end() ? -1 : found->second->AsDouble();
  }

  tree_doubles::TestServices services_;
  ScopedDataModelServices scoped_services_{services_};
  VEventContext* left_ = nullptr;
  VEventContext* right_ = nullptr;
  VTreeNode* subject_ = nullptr;
};

// The first cycle of each side, worked out by hand from the events and the toes.
TEST_F(TemporalOperationTest, AllThirteen_ForBothSidesOfAWalk) {
  AddToes();
  Run(trial_);
  const struct {
    int32_t index;
    double left;   // cycle 1.0 - 2.0 s
    double right;  // cycle 0.5 - 1.5 s
  } cases[] = {
      {P::kCadence, 1.0, 1.0},
      {P::kStrideTime, 1.0, 1.0},
      {P::kOppositeFootOff, 15, 10},      // right off at 1.15; left off at 0.6
      {P::kOppositeFootContact, 50, 50},  // right on at 1.5; left on at 1.0
      {P::kStepTime, 0.5, 0.5},           // 2.0 - 1.5; 1.5 - 1.0
      {P::kSingleSupport, 0.35, 0.4},     // 1.5 - 1.15; 1.0 - 0.6
      {P::kDoubleSupport, 0.25, 0.25},    // 0.15 + 0.1; 0.1 + 0.15
      {P::kFootOff, 60, 65},              // left off at 1.6; right off at 1.15
      {P::kStrideLength, 1.0, 1.0},
      {P::kStepLength, 0.5, 0.5},  // own toe at the end less the other toe at its contact
      {P::kWalkingSpeed, 1.0, 1.0},
      {P::kStepWidth, 0.2, 0.2},
      {P::kLimpIndex, 0.6 / 0.65, 0.65 / 0.6},  // (SS + DS) / (T - SS)
  };
  const auto values = Values();
  EXPECT_EQ(values.size(), 27u) << "13 for each side and the overall cadence";
  for (const auto& c : cases) {
    const std::string name = P::GetName(c.index);
    // Marker positions are stored in single precision.
    EXPECT_NEAR(ValueOf("Left " + name), c.left, 1e-6) << name;
    EXPECT_NEAR(ValueOf("Right " + name), c.right, 1e-6) << name;
  }
  EXPECT_EQ(values.at("Left Cadence")->AsVString(true).GetText(), "120 steps/min");
  EXPECT_EQ(Analysis()->FindData("Left Cadence", false, false)->GetPopulation(), 1);
  EXPECT_NEAR(ValueOf("Cadence"), 1.0, 1e-12);
}

// With every cycle averaged the left side has two cycles of 1 s and the right one of 1 s and
// one of 1.5 s (its last contact moved to 3 s).
TEST_F(TemporalOperationTest, OverallCadence_IsTheMeanOfTheSidesNotOfAllCycles) {
  AddToes();
  right_->RemoveElement(right_->GetData(right_->GetDataCount() - 1));
  AddEvent(*right_, FC, 3.0);
  VPreferences::Instance().nominated_cycles[VPreferences::kNominatedForTemporal] = 1;
  Run(trial_);
  const double left = 1.0;
  const double right = (1.0 + 1 / 1.5) / 2;
  EXPECT_NEAR(ValueOf("Left Cadence"), left, 1e-12);
  EXPECT_NEAR(ValueOf("Right Cadence"), right, 1e-12);
  EXPECT_NEAR(ValueOf("Cadence"), (left + right) / 2, 1e-12);
  EXPECT_NEAR(ValueOf("Left Stride Time"), 1.0, 1e-12);
  EXPECT_NEAR(ValueOf("Right Stride Time"), 1.25, 1e-12);
}

TEST_F(TemporalOperationTest, FirstCycleHidden_TheSecondAloneIsUsed) {
  AddToes();
  left_->SetMasks(0b01, 0b01);
  Run(trial_);
  // Left cycle 2.0 - 3.0 s: right off at 2.15, on at 2.5.
  EXPECT_NEAR(ValueOf("Left Opposite Foot Off"), 15, 1e-9);
  EXPECT_NEAR(ValueOf("Left Single Support"), 0.35, 1e-9);
}

TEST_F(TemporalOperationTest, BothMarkersInOneContext_GiveOnlyItsOwnSide) {
  AddToe("LTOE", 0.1, "Left");
  AddToe("RTOE", -0.1, "Left");
  Run(trial_);
  for (int32_t k = 0; k < P::kCount; ++k) {
    const bool own = !P::NeedsOppositeContext(k);
    EXPECT_EQ(Values().count("Left " + P::GetName(k)), own ? 1u : 0u) << P::GetName(k);
    // The context with neither marker has no feet: cadence, stride time and foot off.
    const bool bare = k == P::kCadence || k == P::kStrideTime || k == P::kFootOff;
    EXPECT_EQ(Values().count("Right " + P::GetName(k)), bare ? 1u : 0u) << P::GetName(k);
  }
  // Stride length from the right toe, which moves as the left one does.
  EXPECT_NEAR(ValueOf("Left Stride Length"), 1.0, 1e-6);
}

TEST_F(TemporalOperationTest, ReplacesTheAnalysisFolderAndRefreshesTheDataBar) {
  AddToes();
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(element_type::kAnalysis);
  trial_->AddChild(analysis.get(), true);
  VRef<VDataSingleValue> old = MakeRef<VDataSingleValue>();
  old->SetName("Old");
  analysis->AddData(old.get());
  Run(trial_);
  EXPECT_EQ(Values().count("Old"), 0u);
  EXPECT_EQ(Values().size(), 27u);
  EXPECT_EQ(services_.refreshed, std::vector<VTreeNode*>{analysis.get()});
}

TEST_F(TemporalOperationTest, WithoutContexts_TheAnalysisFolderIsKept) {
  AddToes();
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(element_type::kAnalysis);
  subject_->AddChild(analysis.get(), true);
  VRef<VDataSingleValue> kept = MakeRef<VDataSingleValue>();
  kept->SetName("Kept");
  analysis->AddData(kept.get());
  // An Events folder without contexts.
  VRef<VTreeNode> events(events_);
  trial_->RemoveChild(events_);
  VRef<VTreeNode> empty_events = MakeRef<VTreeNode>(element_type::kEvents);
  subject_->AddChild(empty_events.get(), true);
  left_ = right_ = nullptr;
  Run(subject_);
  EXPECT_EQ(analysis->GetDataCount(), 1);
  EXPECT_TRUE(services_.refreshed.empty());
}

// A trial whose parameters cannot be computed yet still gets its Analysis folder, shown in the
// data bar: its Properties are where the foot markers are named. A second run makes no second one.
TEST_F(TemporalOperationTest, WithoutWhatTheParametersNeed_AnEmptyAnalysisFolderIsMade) {
  const struct {
    const char* what;
    bool toes;
    bool contexts;
    bool events_folder;
  } cases[] = {
      {"no Events folder", true, false, false},
      {"an Events folder without contexts", true, false, true},
  };
  AddToes();
  VRef<VTreeNode> events(events_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VPreferences::Instance().left_foot_marker = c.toes ? "LTOE" : "LFT1";
    VPreferences::Instance().right_foot_marker = c.toes ? "RTOE" : "RFT1";
    if (!c.contexts) {
      while (events_->GetChildCount() > 0) events_->RemoveChild(events_->GetChild(0));
      left_ = right_ = nullptr;
    }
    if (!c.events_folder && events_->GetParent() != nullptr) trial_->RemoveChild(events_);
    if (c.events_folder && events_->GetParent() == nullptr) trial_->AddChild(events_, true);
    for (int run = 0; run < 2; ++run) {
      Run(trial_);
      std::vector<VTreeNode*> made;
      trial_->CollectNodesOfType(element_type::kAnalysis, made);
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made.front()->GetParent(), trial_);
      EXPECT_EQ(made.front()->GetDataCount(), 0);
      // The data bar is asked to show the new folder once, when it is made.
      EXPECT_EQ(services_.refreshed,
                run == 0 ? std::vector<VTreeNode*>{trial_} : std::vector<VTreeNode*>{});
    }
    trial_->RemoveChild(Analysis());
  }
}

// The foot markers named otherwise than the trial's: what its events give alone (cadence, stride
// time, foot off) is worked out again, the rest is missing; nothing an earlier computation left
// stays, and the markers it lacks are named.
TEST_F(TemporalOperationTest, WithoutTheFootMarkers_NoParameterIsLeftStale) {
  AddToes();
  Run(trial_);
  ASSERT_EQ(Values().size(), 27u);
  EXPECT_TRUE(VOperationDataCalcTempParams::MissingFootMarkers(*trial_).empty());
  VPreferences::Instance().left_foot_marker = "LFT1";
  VPreferences::Instance().right_foot_marker = "RTOE";
  EXPECT_EQ(VOperationDataCalcTempParams::MissingFootMarkers(*trial_),
            std::vector<std::string>{"LFT1"});
  // The right foot off of the first right cycle (0.5 - 1.5 s, at 1.15 s) taken away: the 65 %
  // it gave goes with it.
  ASSERT_TRUE(right_->RemoveElement(right_->GetNthEvent(FO, 0)));
  Run(trial_);
  std::vector<std::string> names;
  for (const auto& [name, value] : Values()) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Cadence", "Left Cadence", "Left Foot Off",
                                      "Left Stride Time", "Right Cadence", "Right Stride Time"}));
  EXPECT_NEAR(ValueOf("Left Foot Off"), 60, 1e-9);
  EXPECT_NEAR(ValueOf("Right Cadence"), 1.0, 1e-12);
  // Named again, the markers give every parameter the events allow back.
  VPreferences::Instance().left_foot_marker = "LTOE";
  Run(trial_);
  EXPECT_EQ(Values().count("Left Step Length"), 1u);
  EXPECT_EQ(Values().count("Right Foot Off"), 0u);
}

// The values a trial came with stay whatever its events do; the values a run worked out from the
// cycles go once no context has a cycle left, also when they share their names with values a
// trial came with, and also after the folder went through a report file.
TEST_F(TemporalOperationTest, WithoutCyclesLeft_WhatARunWorkedOutGoesAndWhatTheTrialBroughtStays) {
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(element_type::kAnalysis);
  trial_->AddChild(analysis.get(), true);
  const auto brought = [&analysis](const std::string& name, double value) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetValueAt(0, std::make_unique<VDouble>(value, U("s")), nullptr);
    analysis->AddData(data.get());
  };
  const auto names = [this] {
    std::vector<std::string> out;
    for (const auto& [name, value] : Values()) out.push_back(name);
    return out;
  };
  const auto leave_one_contact = [](VEventContext* context) {
    while (context->GetNthEvent(FC, 1) != nullptr)
      ASSERT_TRUE(context->RemoveElement(context->GetNthEvent(FC, 1)));
    ASSERT_EQ(context->GetCycleCount(), 0);
  };
  brought("Walking Speed", 1.2);
  brought("Left Cadence", 0.5);
  // Toes are named but the trial has none: the events alone give what they can.
  Run(trial_);
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "Cadence", "Left Cadence", "Left Foot Off", "Left Stride Time",
                         "Right Cadence", "Right Foot Off", "Right Stride Time", "Walking Speed"}));
  EXPECT_NEAR(ValueOf("Left Cadence"), 1.0, 1e-12) << "the computed one replaced it";
  leave_one_contact(left_);
  Run(trial_);
  EXPECT_EQ(names(), (std::vector<std::string>{"Cadence", "Right Cadence", "Right Foot Off",
                                               "Right Stride Time", "Walking Speed"}));

  // Read back from a record, the folder still knows which of its values were worked out.
  VRef<VTreeNode> read = recordtest::RoundTrip<VTreeNode>(*analysis);
  ASSERT_TRUE(read);
  trial_->RemoveChild(analysis.get());
  analysis = read;
  trial_->AddChild(analysis.get(), true);
  ASSERT_EQ(names().size(), 5u);
  leave_one_contact(right_);
  Run(trial_);
  EXPECT_EQ(names(), std::vector<std::string>{"Walking Speed"});

  // A trial that came with a side's parameter and has no cycle keeps it.
  brought("Left Cadence", 0.5);
  Run(trial_);
  EXPECT_EQ(names(), (std::vector<std::string>{"Left Cadence", "Walking Speed"}));
}

// In a workbook each side's parameter is headed with its side; the trial's overall Cadence with
// none, though it goes with the trial's first context for want of its own.
TEST_F(TemporalOperationTest, TheOverallCadenceColumnIsHeadedWithNoSide) {
  AddToes();
  Run(trial_);
  plat::office::MemoryWorkbook book;
  VExcelExport workbook;
  workbook.SetDataSheet(book.add_sheet("Data"));
  workbook.SetNormalSheet(book.add_sheet("Normal"));
  workbook.SetLayoutNumbers(4, 3, 4, 10);
  workbook.AddColumnName("Cadence", 2, false);
  workbook.AddColumnName("Left Cadence", 3, false);
  workbook.AddColumnName("Right Cadence", 4, false);
  Analysis()->ExportToExcel(workbook);
  plat::office::Worksheet* sheet = workbook.GetDataSheet();
  EXPECT_EQ(plat::office::to_text(sheet->cell(3, 2)), "");
  EXPECT_EQ(plat::office::to_text(sheet->cell(3, 3)), "Left");
  EXPECT_EQ(plat::office::to_text(sheet->cell(3, 4)), "Right");
  EXPECT_FALSE(plat::office::is_empty(sheet->cell(10, 2))) << "the overall cadence is written";
}

TEST_F(TemporalOperationTest, WithoutMarkers_StoredParametersTakeThePreferenceUnits) {
  // A trial that came with its parameters and has no gait cycles to work them out from.
  trial_->RemoveChild(events_);
  left_ = right_ = nullptr;
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(element_type::kAnalysis);
  trial_->AddChild(analysis.get(), true);
  auto add = [&](const std::string& name, double value, const char* unit, bool deviation) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetValueAt(0, std::make_unique<VDouble>(value, U(unit)),
                     deviation ? std::make_unique<VDouble>(value / 10, U(unit)) : nullptr);
    analysis->AddData(data.get());
    return data;
  };
  auto lcadence = add("LCadence", 1.0, "Hz", true);
  auto rcadence = add("RCadence", 0.9, "Hz", false);
  auto speed = add("Walking Speed", 1.2, "km/h", false);
  auto stride = add("Stride Time", 1.1, "ms", false);
  auto foot_off = add("LFoot Off", 0.6, "s", false);
  VPreferences::Instance().speed_unit = "cm/s";

  Run(trial_);
  EXPECT_EQ(lcadence->GetValueAt(0).AsVString(true).GetText(), "120 steps/min");
  EXPECT_EQ(lcadence->GetDeviationAt(0).GetUnit()->GetSymbol(), "steps/min");
  EXPECT_EQ(rcadence->GetValueAt(0).GetUnit()->GetSymbol(), "steps/min");
  EXPECT_EQ(speed->GetValueAt(0).AsVString(true).GetText(), "120 cm/s");
  EXPECT_EQ(stride->GetValueAt(0).GetUnit()->GetSymbol(), "ms") << "stride time keeps its unit";
  // A time cannot be shown in percent of a cycle it does not know.
  EXPECT_EQ(foot_off->GetValueAt(0).GetUnit()->GetSymbol(), "s");
  EXPECT_EQ(analysis->GetDataCount(), 5) << "nothing computed";
}

TEST_F(TemporalOperationTest, ComputeParameter_OfOneCycleInThePreferenceUnits) {
  AddToes();
  VOperationDataCalcTempParams operation(trial_);
  VDataTimeSeries* ltoe = dynamic_cast<VDataTimeSeries*>(subject_->FindData("LTOE", false, false));
  VDataTimeSeries* rtoe = dynamic_cast<VDataTimeSeries*>(subject_->FindData("RTOE", false, false));
  // Left cycle 1.0 - 2.0 s.
  const VDouble cadence = operation.ComputeParameter(P::kCadence, *left_, right_, 0, ltoe, rtoe);
  EXPECT_EQ(cadence.GetUnit()->GetSymbol(), "steps/min");
  EXPECT_NEAR(
      operation.ComputeParameter(P::kOppositeFootOff, *left_, right_, 0, ltoe, rtoe).GetValue(), 15,
      1e-9);
  // A context facing itself has no other side; a cycle that does not exist has nothing.
  EXPECT_FALSE(operation.ComputeParameter(P::kStepTime, *left_, left_, 0, ltoe, rtoe).IsSet());
  EXPECT_FALSE(operation.ComputeParameter(P::kLimpIndex, *left_, left_, 0, ltoe, rtoe).IsSet());
  EXPECT_TRUE(operation.ComputeParameter(P::kFootOff, *left_, left_, 0, ltoe, rtoe).IsSet());
  EXPECT_FALSE(operation.ComputeParameter(P::kCadence, *left_, right_, 7, ltoe, rtoe).IsSet());
  EXPECT_NEAR(VOperationDataCalcTempParams::RelativeTime(1.55, U("%"), VRange(1.0, 2.1)).GetValue(),
              50, 1e-9);
}

// With the automatic computation off, a trial computes nothing until asked, but still gets the
// Analysis folder whose commands compute its parameters and set the options back.
TEST_F(TemporalOperationTest, AutomaticComputationOff_TheTrialStillGetsItsAnalysisFolder) {
  AddToes();
  VPreferences& preferences = VPreferences::Instance();
  const auto automatic = preferences.autogenerate_temporal_params;
  preferences.autogenerate_temporal_params = 0;
  services_.refreshed.clear();
  trial_->CalcTemporalParameters(false, false);
  ASSERT_NE(Analysis(), nullptr);
  EXPECT_EQ(Analysis()->GetDataCount(), 0) << "nothing computed";
  EXPECT_EQ(services_.refreshed, std::vector<VTreeNode*>{trial_}) << "the new folder is shown";
  services_.refreshed.clear();
  trial_->CalcTemporalParameters(false, false);
  EXPECT_TRUE(services_.refreshed.empty()) << "an existing folder is left as it is";

  // Asked for (Generate Params), the parameters are computed into that folder.
  trial_->CalcTemporalParameters(true, false);
  EXPECT_EQ(Values().size(), 27u);
  std::vector<VTreeNode*> folders;
  trial_->CollectNodesOfType(element_type::kAnalysis, folders);
  EXPECT_EQ(folders.size(), 1u);
  preferences.autogenerate_temporal_params = automatic;
}

}  // namespace

}  // namespace temporal_operation_test
