#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/tests/EventContextSupport.h"
#include "datamodel/tests/TreeDoubles.h"

namespace averaging_test {

using namespace eventtest;

namespace {

class AveragingServices : public tree_doubles::TestServices {
 public:
  void PostMainWindowCommand(uint32_t command) override { posted.push_back(command); }
  std::vector<uint32_t> posted;
};

// A trial "Walk 1" whose contexts Left (contacts at 1, 2 and 3 s) and Right (1.5, 2.5 and
// 3.5 s) show every cycle, and an averaged folder of 3 points beside it.
class AveragingTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    left_ = AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}});
    right_ = AddContext("Right", {{FC, 1.5}, {FC, 2.5}, {FC, 3.5}});
    left_->SetMasks(0, 0);
    right_->SetMasks(0, 0);
    VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Average");
    source_.AddChildNode(averaged.get());
    averaged_ = averaged.get();
    averaged_->SetPointCount(3);
  }
  void TearDown() override {
    services_.active = nullptr;
    EventContextTest::TearDown();
  }

  // A series of the context at 100 frames per second from 0 s over 4 s, frame f holding
  // f / 100 * scale (so a cycle from a to b runs from a * scale to b * scale), in a folder of
  // the type below the parent (the trial when null).
  VDataTimeDoubles* AddSeries(const std::string& name, const std::string& context, double scale,
                              uint32_t folder_type = element_type::kAngles,
                              VTreeNode* parent = nullptr) {
    if (!parent) parent = trial_;
    VTreeNode* folder = parent->FindNthChildOfType(folder_type, 1);
    if (!folder || folder == parent) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(folder_type);
      parent->AddChild(made.get(), true);
      folder = made.get();
    }
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    series->SetContextName(context);
    const VDouble period(4.0, U("s"));
    const VDouble frame_count(400);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frame_count);
    for (int32_t f = 0; f <= 400; ++f)
      series->AppendValue(std::make_unique<VDouble>(f / 100.0 * scale), nullptr);
    folder->AddData(series.get());
    return series.get();
  }

  VTreeNode* AveragedFolder(uint32_t type) { return averaged_->FindNthChildOfType(type, 1); }
  VData* Averaged(const std::string& name) { return averaged_->FindData(name, false, true); }
  static std::vector<double> Points(const VData& data) {
    std::vector<double> points;
    for (int32_t i = 0; i < data.GetValueCount(); ++i)
      points.push_back(data.GetValueAt(i).AsDouble());
    return points;
  }
  static void ExpectPoints(const VData& data, const std::vector<double>& expected) {
    const std::vector<double> points = Points(data);
    ASSERT_EQ(points.size(), expected.size()) << data.GetDisplayName();
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(points[i], expected[i], 1e-3) << data.GetDisplayName() << " point " << i;
  }
  std::vector<std::string> ContextNames() {
    std::vector<std::string> names;
    if (VTreeNode* events = averaged_->FindNodeOfType(element_type::kEvents)) {
      for (int32_t i = 0; i < events->GetChildCount(); ++i)
        names.push_back(events->GetChild(i)->GetDisplayName());
    }
    return names;
  }

  AveragingServices services_;
  ScopedDataModelServices scoped_services_{services_};
  VEventContext* left_ = nullptr;
  VEventContext* right_ = nullptr;
  VTreeNodeAveraged* averaged_ = nullptr;
};

TEST_F(AveragingTest, AcrossContexts_LeftAndRightGoIntoOneAverageInTheAvgContext) {
  AddSeries("LKneeAngles", "Left", 10);   // first left cycle 1 - 2 s: 10, 15, 20
  AddSeries("RKneeAngles", "Right", 20);  // first right cycle 1.5 - 2.5 s: 30, 40, 50
  averaged_->AddSourceTrial(*trial_, 3, true);

  VTreeNode* angles = AveragedFolder(element_type::kAngles);
  ASSERT_NE(angles, nullptr);
  EXPECT_EQ(angles->GetDisplayName(), "Angles");
  ASSERT_EQ(angles->GetDataCount(), 1);
  VData* knee = angles->GetData(0);
  EXPECT_EQ(knee->GetDisplayName(), "KneeAngles");
  EXPECT_EQ(knee->GetClassName(), "VDataTimeDoubles");
  EXPECT_EQ(knee->GetContextName(), "Avg");
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ExpectPoints(*knee, {20, 27.5, 35});

  EXPECT_EQ(ContextNames(), std::vector<std::string>{"Avg"});
  auto* avg = dynamic_cast<VEventContext*>(averaged_->FindNode("Avg", true));
  ASSERT_NE(avg, nullptr);
  EXPECT_EQ(avg->GetCycleCount(), 1);
  EXPECT_EQ(Range(avg->GetCycleRange(0, false)), std::make_pair(0.0, 1.0));
  EXPECT_EQ(averaged_->GetSourceTrials(), std::vector<std::string>{"Walk 1"});
}

TEST_F(AveragingTest, NominatedCycles_AddEveryShownCycleElseOnlyTheFirst) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", "Left", 10);
  averaged_->SetNominatedCycles(false);
  averaged_->AddSourceTrial(*trial_, 3, false);
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 1);
  ExpectPoints(*Averaged("KneeAngles"), {10, 15, 20});

  averaged_->Clear(true);
  averaged_->SetNominatedCycles(true);
  averaged_->AddSourceTrial(*trial_, 3, false);
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 2);
  ExpectPoints(*Averaged("KneeAngles"), {15, 20, 25});

  // A hidden first cycle leaves the second alone, whatever the switch.
  averaged_->Clear(true);
  averaged_->SetNominatedCycles(false);
  left_->SetMasks(0b01, 0b01);
  averaged_->AddSourceTrial(*trial_, 3, false);
  ExpectPoints(*Averaged("KneeAngles"), {20, 25, 30});
  EXPECT_TRUE(knee->HasValue());
}

// Two cycles of one trial: the mean and the sample standard deviation at each point, worked out
// by hand (10 and 20 at 0 %: mean 15, deviation sqrt(50)); a second trial whose cycles repeat the
// first's values keeps the mean and narrows the deviation to sqrt(100 / 3); taking it out again
// gives back the first numbers. Samples are held in single precision.
TEST_F(AveragingTest, NominatedCycles_GiveTheMeanAndSampleDeviationOfTheCycles) {
  AddSeries("LKneeAngles", "Left", 10);
  averaged_->SetNominatedCycles(true);
  averaged_->AddSourceTrial(*trial_, 3, false);
  VData* knee = Averaged("KneeAngles");
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ExpectPoints(*knee, {15, 20, 25});
  ASSERT_TRUE(knee->HasDeviation());
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_NEAR(knee->GetDeviationAt(i).AsDouble(), std::sqrt(50.0), 1e-5) << "point " << i;

  averaged_->AddSourceTrial(*trial_, 3, false);
  EXPECT_EQ(knee->GetPopulationValue(), 4);
  ExpectPoints(*knee, {15, 20, 25});
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_NEAR(knee->GetDeviationAt(i).AsDouble(), std::sqrt(100.0 / 3), 1e-5) << "point " << i;

  averaged_->RemoveSourceTrial(*trial_, 3);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ExpectPoints(*knee, {15, 20, 25});
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_NEAR(knee->GetDeviationAt(i).AsDouble(), std::sqrt(50.0), 1e-5) << "point " << i;
}

// An averaged folder whose deviations are ignored ("Ignore Stdev") and then recalculated: the
// rebuild starts its series from population 0, and the first curve is taken as it comes although
// the series is marked to ignore deviations (it lost every point, shown as NaN, before).
TEST_F(AveragingTest, IgnoredDeviations_SurviveARecalculation) {
  AddSeries("LKneeAngles", "Left", 10);
  averaged_->SetNominatedCycles(true);
  averaged_->AddSourceTrial(*trial_, 3, true);
  averaged_->SetIgnoreStdev(1);
  averaged_->Recalculate(false);
  VData* knee = Averaged("KneeAngles");
  ASSERT_NE(knee, nullptr);
  ExpectPoints(*knee, {15, 20, 25});
}

// Kinetic data need a nominated cycle (a force plate hit); kinematic data a shown one.
TEST_F(AveragingTest, KineticDataSkipTheExcludedCycleAndKinematicDataDoNot) {
  VRef<VTreeNode> kinetic = MakeRef<VTreeNode>(element_type::kKineticData);
  trial_->AddChild(kinetic.get(), true);
  AddSeries("LKneeMoment", "Left", 10, element_type::kMoments, kinetic.get());
  AddSeries("LKneeAngles", "Left", 10);
  averaged_->SetNominatedCycles(false);
  left_->SetMasks(0, 0b01);
  averaged_->AddSourceTrial(*trial_, 3, false);
  ExpectPoints(*Averaged("KneeMoment"), {20, 25, 30});
  ExpectPoints(*Averaged("KneeAngles"), {10, 15, 20});
  EXPECT_NE(AveragedFolder(element_type::kMoments), nullptr)
      << "data of nested folders go to one folder of their kind";
}

TEST_F(AveragingTest, KeptContexts_EachSideKeepsItsName) {
  AddSeries("LKneeAngles", "Left", 10);
  AddSeries("RKneeAngles", "Right", 20);
  averaged_->SetAcrossContexts(false);
  averaged_->AddSourceTrial(*trial_, 3, true);

  VTreeNode* angles = AveragedFolder(element_type::kAngles);
  ASSERT_EQ(angles->GetDataCount(), 2);
  EXPECT_EQ(Averaged("LKneeAngles")->GetContextName(), "Left");
  EXPECT_EQ(Averaged("RKneeAngles")->GetContextName(), "Right");
  ExpectPoints(*Averaged("RKneeAngles"), {30, 40, 50});
  EXPECT_EQ(ContextNames(), (std::vector<std::string>{"Left", "Right"}));
  auto* left = dynamic_cast<VEventContext*>(averaged_->FindNode("Left", true));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(Averaged("LKneeAngles")->GetEventContext(), left);
}

TEST_F(AveragingTest, KindsNotAveraged_AreLeftOutAndAveragedFoldersNotDescended) {
  AddSeries("LKneePower", "Left", 10, element_type::kPowers);
  VRef<VTreeNodeAveraged> inner = MakeRef<VTreeNodeAveraged>("Inner");
  trial_->AddChild(inner.get(), true);
  AddSeries("LHipAngles", "Left", 10, element_type::kAngles, inner.get());
  averaged_->AddSourceTrial(*trial_, 3, false);
  EXPECT_EQ(AveragedFolder(element_type::kPowers), nullptr);
  EXPECT_EQ(Averaged("HipAngles"), nullptr);
}

// A trial's own average, its deviations shown (type 36) or ignored (type 41), adds neither a
// curve nor a side to an average of the trial: the curve is the trial's first left cycle alone
// and its contexts are the trial's.
TEST_F(AveragingTest, ATrialsOwnAverage_NeverEntersAnotherWhetherItsDeviationsAreShownOrNot) {
  for (const uint32_t type : {element_type::kAveraged, element_type::kAveragedNoStdev}) {
    SCOPED_TRACE(type);
    AddSeries("LKneeAngles", "Left", 10);  // first left cycle 1 - 2 s: 10, 15, 20
    VRef<VTreeNodeAveraged> within = MakeRef<VTreeNodeAveraged>("Averaged");
    trial_->AddChild(within.get(), true);
    within->SetPointCount(3);
    within->AddSourceTrial(*trial_, 3, true);  // its KneeAngles in "Avg" are 10, 15, 20
    ASSERT_NE(within->FindData("KneeAngles", false, true), nullptr);
    within->SetElementType(type);

    averaged_->SetAcrossContexts(false);
    averaged_->AddSourceTrial(*trial_, 3, true);
    VTreeNode* angles = AveragedFolder(element_type::kAngles);
    ASSERT_NE(angles, nullptr);
    ASSERT_EQ(angles->GetDataCount(), 1);
    EXPECT_EQ(Averaged("LKneeAngles")->GetPopulationValue(), 1);
    ExpectPoints(*Averaged("LKneeAngles"), {10, 15, 20});
    EXPECT_EQ(ContextNames(), std::vector<std::string>{"Left"});

    averaged_->Clear(true);
    trial_->RemoveChild(within.get());
    trial_->RemoveChild(trial_->FindNthChildOfType(element_type::kAngles, 1));
  }
}

// A per-trial value has one value whatever the cycle: it counts once per trial.
TEST_F(AveragingTest, SingleValues_CountOncePerTrialWithEveryCycle) {
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(element_type::kAnalysis);
  trial_->AddChild(analysis.get(), true);
  VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
  cadence->SetName("Left Cadence");
  cadence->SetContextName("Left");
  cadence->SetValueAt(0, std::make_unique<VDouble>(2.0), nullptr);
  analysis->AddData(cadence.get());
  averaged_->SetNominatedCycles(true);
  averaged_->AddSourceTrial(*trial_, 3, false);
  // Across contexts the side's name comes off, as it does for series.
  VData* average = Averaged("Cadence");
  ASSERT_NE(average, nullptr);
  EXPECT_EQ(average->GetPopulationValue(), 1);
  EXPECT_DOUBLE_EQ(average->GetValueAt(0).AsDouble(), 2.0);
}

TEST_F(AveragingTest, RemoveSourceTrial_TakesItsCurvesAndNameOut) {
  AddSeries("LKneeAngles", "Left", 10);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(second.get());
  VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
  second->AddChild(events.get(), true);
  VRef<VEventContext> left = MakeRef<VEventContext>("Left");
  events->AddChild(left.get(), true);
  AddEvent(*left, FC, 0.0);
  AddEvent(*left, FC, 1.0);
  left->SetMasks(0, 0);
  AddSeries("LKneeAngles", "Left", 30, element_type::kAngles, second.get());  // 0, 15, 30

  averaged_->AddSourceTrial(*trial_, 3, true);
  averaged_->AddSourceTrial(*second, 3, true);
  ExpectPoints(*Averaged("KneeAngles"), {5, 15, 25});
  EXPECT_EQ(averaged_->GetSourceTrials(), (std::vector<std::string>{"Walk 1", "Walk 2"}));

  averaged_->RemoveSourceTrial(*trial_, 3);
  ExpectPoints(*Averaged("KneeAngles"), {0, 15, 30});
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 1);
  EXPECT_EQ(averaged_->GetSourceTrials(), std::vector<std::string>{"Walk 2"});
}

TEST_F(AveragingTest, AddingAnAveragedTrial_RemembersItsSources) {
  AddSeries("LKneeAngles", "Left", 10);
  averaged_->AddSourceTrial(*trial_, 3, true);
  VRef<VTreeNodeAveraged> outer = MakeRef<VTreeNodeAveraged>("Outer");
  source_.AddChildNode(outer.get());
  outer->AddSourceTrial(*averaged_, 3, true);
  EXPECT_EQ(outer->GetSourceTrials(), std::vector<std::string>{"Walk 1"});
}

// An average's own values belong to its context Avg, which is no side: averaged again with a
// trial, their names stay whole, and the trial's sides go in under the same names.
TEST_F(AveragingTest, AnAverageAveragedAgain_KeepsItsNamesWhole) {
  AddSeries("LAbsAnkleAngle", "Left", 10);
  AddSeries("RAnkleAngles_CGM_2", "Right", 20);
  averaged_->AddSourceTrial(*trial_, 3, true);
  ASSERT_NE(Averaged("AbsAnkleAngle"), nullptr);
  ASSERT_NE(Averaged("AnkleAngles_CGM_2"), nullptr);

  VRef<VTreeNodeAveraged> outer = MakeRef<VTreeNodeAveraged>("Outer");
  source_.AddChildNode(outer.get());
  outer->SetPointCount(3);
  outer->AddSourceTrial(*averaged_, 3, true);
  outer->AddSourceTrial(*trial_, 3, true);
  VTreeNode* angles = outer->FindNthChildOfType(element_type::kAngles, 1);
  ASSERT_NE(angles, nullptr);
  std::vector<std::string> names;
  for (int32_t i = 0; i < angles->GetDataCount(); ++i)
    names.push_back(angles->GetData(i)->GetDisplayName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"AbsAnkleAngle", "AnkleAngles_CGM_2"}));
  EXPECT_EQ(outer->FindData("AbsAnkleAngle", false, true)->GetPopulationValue(), 2);
}

TEST_F(AveragingTest, Recalculate_RebuildsFromTheSourcesAndKeepsThemWhenOneIsMissing) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", "Left", 10);
  averaged_->SetNominatedCycles(false);
  averaged_->AddSourceTrial(*trial_, 3, true);
  ExpectPoints(*Averaged("KneeAngles"), {10, 15, 20});

  // The trial changes: a rebuild follows it.
  for (int32_t f = 0; f <= 400; ++f)
    knee->SetValueAt(f, std::make_unique<VDouble>(f * 1.0), nullptr);
  services_.refreshed.clear();
  averaged_->Recalculate(false);
  ExpectPoints(*Averaged("KneeAngles"), {100, 150, 200});
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 1);
  EXPECT_EQ(services_.posted, std::vector<uint32_t>{VTreeNodeAveraged::kCommandUpdateFields});
  EXPECT_EQ(services_.refreshed, std::vector<VTreeNode*>{nullptr});

  averaged_->Recalculate(true);
  ExpectPoints(*Averaged("KneeAngles"), {100, 150, 200});

  // With its source trial gone the averages stay as they were, and the report still hears.
  VRef<VTreeNode> taken = source_.GetRoot()->RemoveChild(trial_);
  averaged_->Recalculate(true);
  ExpectPoints(*Averaged("KneeAngles"), {100, 150, 200});
  EXPECT_EQ(services_.posted.size(), 3u);
  EXPECT_EQ(services_.refreshed.size(), 3u);
  source_.AddChildNode(taken.get());
}

// Average Within Trial puts the averaged folder inside the trial it averages.
TEST_F(AveragingTest, AnAverageWithinItsOwnTrial_AveragesTheTrialAndNotItself) {
  AddSeries("LKneeAngles", "Left", 10);
  VRef<VTreeNodeAveraged> within = MakeRef<VTreeNodeAveraged>("Averaged");
  trial_->AddChild(within.get(), true);
  within->SetPointCount(3);
  within->SetNominatedCycles(true);
  within->AddSourceTrial(*trial_, 3, true);
  VData* knee = within->FindData("KneeAngles", false, true);
  ASSERT_NE(knee, nullptr) << "the trial's angles are averaged";
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ExpectPoints(*knee, {15, 20, 25});
  EXPECT_EQ(within->GetSourceTrials(), std::vector<std::string>{"Walk 1"});

  // Rebuilt, and with Ignore Stdev (element type 41), it still leaves itself out.
  within->SetElementType(element_type::kAveragedNoStdev);
  within->Recalculate(true);
  ASSERT_EQ(within->FindData("KneeAngles", false, true), knee);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ExpectPoints(*knee, {15, 20, 25});
}

// A rebuild gives the objects graphs show their new values in place and tells their watchers;
// what the sources no longer make goes.
TEST_F(AveragingTest, Recalculate_KeepsTheObjectsItMakesAgainAndDropsTheRest) {
  AddSeries("LKneeAngles", "Left", 10);
  AddSeries("LKneePower", "Left", 10, element_type::kPowers);
  averaged_->SetKindAveraged(element_type::kPowers, 1);
  averaged_->SetNominatedCycles(false);
  averaged_->SetAcrossContexts(false);
  averaged_->AddSourceTrial(*trial_, 3, true);
  VRef<VData> knee(Averaged("LKneeAngles"));
  ASSERT_NE(knee, nullptr);
  ASSERT_NE(Averaged("LKneePower"), nullptr);
  VEventContext* left = knee->GetEventContext();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(ContextNames(), std::vector<std::string>{"Left"});

  struct Watcher : VObservationNode {
    std::vector<int> codes;
    int Update(int code, VHint*) override {
      codes.push_back(code);
      return 0;
    }
  } watcher;
  watcher.Observe(knee.get());

  averaged_->SetKindAveraged(element_type::kPowers, 0);
  averaged_->SetPointCount(5);
  averaged_->Recalculate(true);
  EXPECT_EQ(Averaged("LKneeAngles"), knee.get()) << "graphs keep the object they show";
  EXPECT_EQ(knee->GetEventContext(), left);
  EXPECT_EQ(knee->GetPopulationValue(), 1);
  ExpectPoints(*knee, {10, 12.5, 15, 17.5, 20});
  EXPECT_EQ(Averaged("LKneePower"), nullptr);
  EXPECT_EQ(AveragedFolder(element_type::kPowers), nullptr);
  EXPECT_NE(std::find(watcher.codes.begin(), watcher.codes.end(), 44), watcher.codes.end())
      << "the watchers read the object again";
  watcher.StopObserving(knee.get());

  // Across contexts the sides' objects and contexts give way to one "Avg" average.
  averaged_->SetAcrossContexts(true);
  averaged_->Recalculate(true);
  EXPECT_EQ(Averaged("LKneeAngles"), nullptr);
  ASSERT_NE(Averaged("KneeAngles"), nullptr);
  ExpectPoints(*Averaged("KneeAngles"), {10, 12.5, 15, 17.5, 20});
  EXPECT_EQ(ContextNames(), std::vector<std::string>{"Avg"});
}

// A report named as one of its trials: the source is the trial, not the report's root.
TEST_F(AveragingTest, Recalculate_FindsTheSourceBelowARootOfTheSameName) {
  AddSeries("LKneeAngles", "Left", 10);
  // Another trial of the report, not a source of the average.
  VRef<VTreeNode> other = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(other.get());
  VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
  other->AddChild(events.get(), true);
  VRef<VEventContext> left = MakeRef<VEventContext>("Left");
  events->AddChild(left.get(), true);
  AddEvent(*left, FC, 0.0);
  AddEvent(*left, FC, 1.0);
  left->SetMasks(0, 0);
  AddSeries("LKneeAngles", "Left", 30, element_type::kAngles, other.get());
  source_.SetRootName("Walk 1");
  averaged_->SetNominatedCycles(false);
  averaged_->AddSourceTrial(*trial_, 3, true);
  ASSERT_EQ(averaged_->GetSourceTrials(), std::vector<std::string>{"Walk 1"});
  averaged_->Recalculate(true);
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 1);
  ExpectPoints(*Averaged("KneeAngles"), {10, 15, 20});
}

TEST_F(AveragingTest, NeverAveragesAFolderIntoItself) {
  AddSeries("LKneeAngles", "Left", 10);
  averaged_->AddSourceTrial(*trial_, 3, true);
  averaged_->AddSourceTrial(*averaged_, 3, false);
  EXPECT_EQ(Averaged("KneeAngles")->GetPopulationValue(), 1);

  // A folder named among its own sources skips itself when it is rebuilt.
  const std::string bytes = tree_doubles::WriteRecord([&](VObjectStreamer& s) {
    s.WriteByte(1);
    MakeRef<VTreeNode>("Self", element_type::kAveraged)->Write(s);
    s.WriteInt(2);
    s.WriteString("Walk 1");
    s.WriteString("Self");
  });
  VRef<VTreeNodeAveraged> read = MakeRef<VTreeNodeAveraged>();
  source_.AddChildNode(read.get());
  tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
  read->SetPointCount(3);
  read->Recalculate(true);
  ASSERT_NE(read->FindData("KneeAngles", false, true), nullptr);
  EXPECT_EQ(read->FindData("KneeAngles", false, true)->GetPopulationValue(), 1);
}

// A placeholder stores its sources as key paths; they resolve in its own report.
TEST_F(AveragingTest, Recalculate_FindsKeyPathSourcesInItsOwnReport) {
  AddSeries("LKneeAngles", "Left", 10);
  const std::string bytes = tree_doubles::WriteRecord([&](VObjectStreamer& s) {
    s.WriteByte(1);
    MakeRef<VTreeNode>("From template", element_type::kAveraged)->Write(s);
    s.WriteInt(1);
    s.WriteString(trial_->GetPath(true, 0));
  });
  VRef<VTreeNodeAveraged> read = MakeRef<VTreeNodeAveraged>();
  source_.AddChildNode(read.get());
  tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
  ASSERT_EQ(read->GetSourceTrials(), std::vector<std::string>{"$/1 1/"});
  read->SetPointCount(3);
  read->Recalculate(true);
  ASSERT_NE(read->FindData("KneeAngles", false, true), nullptr);
  EXPECT_EQ(read->FindData("KneeAngles", false, true)->GetPopulationValue(), 1);
}

}  // namespace

}  // namespace averaging_test
