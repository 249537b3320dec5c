#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/tests/EventContextSupport.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using namespace eventtest;

// Stands for the root's clock (property 16) and records what the traces tell the root.
class SideBySideClockDouble : public VVisual {
 public:
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code != VVisualGraphTrace::kPropertyCurrentTime) return 0;
    value.AssignDouble(VDouble(now, VUnitManager::Instance().FindUnit("s")));
    return 1;
  }
  void SetProperty(int32_t code, const VType& value) override {
    if (code == VVisualGraphTrace::kPropertySideBySideCount) side_by_side.push_back(value.AsInt());
  }
  double now = 1.5;
  std::vector<int32_t> side_by_side;

 protected:
  ~SideBySideClockDouble() override = default;
};

// A knee angle of the Left context (foot contacts at 1, 2 and 3 s: two cycles), sampled
// over 0..4 s at 100 frames a second, drawn in a pane whose root answers the time 1.5 s.
class GraphTraceContextTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    left_ = AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}});
    left_->SetMasks(0, 0);
    knee_ = AddSeries(trial_, "LKneeAngles");
    pane_ = new VVisualCache;
    clock_ = new SideBySideClockDouble;
    pane_->AddChild(clock_);
    clock_->Release();
    trace_ = new VVisualGraphTrace(knee_, nullptr, 0);
    pane_->AddChild(trace_);
    trace_->Release();
  }
  void TearDown() override {
    pane_->Release();
    VVisualRegistry::Release();
    EventContextTest::TearDown();
  }
  static VUnit* Percent() { return VUnitManager::Instance().GetPercentUnit(); }
  // A series over 0..4 s at 100 frames a second in the trial's Angles folder.
  static VDataTimeDoubles* AddSeries(VTreeNode* trial, const std::string& name) {
    VTreeNode* angles = trial->FindNodeOfType(element_type::kAngles);
    if (!angles) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(element_type::kAngles);
      trial->AddChild(made.get(), true);
      angles = made.get();
    }
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(4.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    const VDouble frames(400);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f) series->AppendValue(std::make_unique<VDouble>(f), nullptr);
    angles->AddData(series.get());
    return series.get();
  }

  VEventContext* left_ = nullptr;
  VDataTimeDoubles* knee_ = nullptr;
  VVisualCache* pane_ = nullptr;
  SideBySideClockDouble* clock_ = nullptr;
  VVisualGraphTrace* trace_ = nullptr;
};

TEST_F(GraphTraceContextTest, ContextWindow_IsTheCycleAroundTheCurrentTime) {
  EXPECT_EQ(trace_->GetContext(), left_);
  EXPECT_TRUE(trace_->HasEventContext());
  EXPECT_EQ(trace_->GetLabel(), "Walk 1 (Left)");
  EXPECT_EQ(Range(trace_->GetContextWindow()), std::make_pair(1.0, 2.0));
  clock_->now = 2.5;
  EXPECT_TRUE(trace_->UpdateContextWindow());
  EXPECT_EQ(Range(trace_->GetContextWindow()), std::make_pair(2.0, 3.0));
  EXPECT_FALSE(trace_->UpdateContextWindow());  // unchanged
}

TEST_F(GraphTraceContextTest, PercentWindow_CoversTheVisibleCyclesInTurn) {
  const struct {
    double end;
    std::pair<double, double> window;
  } cases[] = {{50, {1.0, 1.5}},
               {100, {1.0, 2.0}},
               {150, {1.0, 2.5}},
               {200, {1.0, 3.0}},
               {300, {1.0, 4.0}}};  // past the last cycle the window grows in proportion
  for (const auto& c : cases) {
    pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, c.end, Percent()));
    const std::pair<double, double> window = Range(trace_->GetWindow());
    EXPECT_NEAR(window.first, c.window.first, 1e-9) << c.end;
    EXPECT_NEAR(window.second, c.window.second, 1e-9) << c.end;
  }
  // A hidden cycle is passed over.
  left_->SetMasks(0b1, 0);
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 150, Percent()));
  EXPECT_EQ(Range(trace_->GetWindow()), std::make_pair(2.0, 3.5));
}

TEST_F(GraphTraceContextTest, SideBySide_TellsTheRootHowManyCyclesShow) {
  trace_->EnterSideBySide();
  EXPECT_EQ(trace_->GetDisplayMode(), VVisualGraphTrace::kModeSideBySide);
  EXPECT_EQ(clock_->side_by_side, std::vector<int32_t>{2});
  trace_->EnterSideBySide();  // the same count is not sent again
  EXPECT_EQ(clock_->side_by_side, std::vector<int32_t>{2});
  // A seconds axis shows plain time; a percent axis returns to the cycles side by side.
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
  EXPECT_EQ(trace_->GetDisplayMode(), VVisualGraphTrace::kModeNoContext);
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 200, Percent()));
  EXPECT_EQ(trace_->GetDisplayMode(), VVisualGraphTrace::kModeSideBySide);
  EXPECT_TRUE(trace_->IsSideBySidePending());
}

TEST_F(GraphTraceContextTest, ContextGoing_LeavesTheTraceOnItsTimeRange) {
  { VRef<VTreeNode> taken = events_->RemoveChild(left_); }
  EXPECT_EQ(trace_->GetContext(), nullptr);
  EXPECT_EQ(Range(trace_->GetContextWindow()), std::make_pair(0.0, 4.0));
}

TEST_F(GraphTraceContextTest, AddTrialData_ShowsTheSameQuantityOfAnotherTrial) {
  InstallDrawingTraceMakers();
  VRef<VTreeNode> walk = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(walk.get());
  VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
  walk->AddChild(events.get(), true);
  VRef<VEventContext> left = MakeRef<VEventContext>("Left");
  events->AddChild(left.get(), true);
  AddEvent(*left, FC, 0.5);
  AddEvent(*left, FC, 1.5);
  VDataTimeDoubles* other_knee = AddSeries(walk.get(), "LKneeAngles");
  AddSeries(walk.get(), "RKneeAngles");

  auto* graph = new VVisualGraphCache;
  auto* trace = new VVisualGraphTrace(knee_, nullptr, 0);
  graph->AddChild(trace);
  trace->Release();
  graph->AddTrialData(other_knee->GetOwner(0));  // a folder of the trial finds the trial
  ASSERT_EQ(graph->GetChildCount(), 2);
  auto* added = dynamic_cast<VVisualGraphTrace*>(graph->ChildAt(1));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetData(), other_knee);
  graph->AddTrialData(walk.get());  // what the pane shows is not added twice
  EXPECT_EQ(graph->GetChildCount(), 2);
  graph->AddTrialData(nullptr);
  EXPECT_EQ(graph->GetChildCount(), 2);
  graph->Release();
}

TEST_F(GraphTraceContextTest, ContextTag_NamesTheCycleOfTheCurrentTimeOrAsksWhenTheyDiffer) {
  const struct {
    int32_t average;
    const char* given;
    const char* expected;
    int32_t answered;
  } cases[] = {
      {0, "Left", "Left1", 0},   // the first trace names its cycle
      {0, "Left1", "Left1", 0},  // another trace of the same cycle agrees
      {0, "Left2", "Left?", 1},  // one of another cycle makes the tag a question
      {0, "Right", "Right", 0},  // a tag of another context is left alone
      {1, "Left", "LeftAVG", 1},
  };
  for (const auto& c : cases) {
    trace_->SetProperty(VVisualGraphTrace::kPropertyAverage, VInteger(c.average, nullptr));
    VString tag(c.given);
    EXPECT_EQ(trace_->GetProperty(VVisualGraphTrace::kPropertyContextTag, tag), c.answered)
        << c.given;
    EXPECT_EQ(tag.GetText(), c.expected) << c.given;
  }
}

// An angle worked out of the series: a hundredth of a radian a frame, shown in degrees.
class AngleOfFrame : public VDataFunctionBase {
 public:
  const VType* Evaluate(VData&, int32_t frame, bool deviation) override {
    if (deviation) return nullptr;
    value_ = VDouble(frame * 0.01, VUnitManager::Instance().FindUnit("deg"));
    return &value_;
  }

 private:
  VDouble value_;
};

// A trace whose function gives another quantity than its data's (here an angle of plain numbers;
// an angle of marker positions the same) exports its values in the function's unit, named so:
// they were written in the data's unit (marker positions: the radians times a thousand, under
// "mm").
TEST_F(GraphTraceContextTest, ExportText_WritesAFunctionsValuesInItsUnit) {
  auto* angle = new VVisualGraphTrace(knee_, new AngleOfFrame, 0);
  pane_->AddChild(angle);
  angle->Release();
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
  VPreferences::Instance().average_sample_points = 5;
  VString text;
  angle->GetProperty(VVisualGraphTrace::kPropertyExportText, text);
  std::vector<std::string> fields(1);
  for (char ch : text.GetText()) {
    if (ch == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  // Trial, trace, ignore-stdev flag, unit, then the values at 0, 1, .. 4 s (frames 0 .. 400).
  ASSERT_EQ(fields.size(), 4u + 5u + 1u) << text.GetText();
  EXPECT_EQ(fields[3], "deg");
  // Written to the unit's precision (three figures for degrees).
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(std::stod(fields[4 + i]), i * 57.2957795, 0.005 * i * 57.3) << text.GetText();
}

TEST_F(GraphTraceContextTest, ExportText_SamplesTheWindowAtTheAverageSamplePoints) {
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
  ASSERT_EQ(Range(trace_->GetWindow()), std::make_pair(0.0, 4.0));
  const auto fields = [](const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
      if (ch == '\t') {
        out.emplace_back();
      } else {
        out.back() += ch;
      }
    }
    return out;
  };
  struct Case {
    int32_t points;
    size_t values;
    double first;
    double last;
  };
  // The samples are the frame numbers: 100 a second over 0..4 s. One point stands at the
  // window's start; none asked for gives the default of 51.
  const Case cases[] = {
      {51, 51, 0.0, 400.0}, {5, 5, 0.0, 400.0}, {1, 1, 0.0, 0.0}, {0, 51, 0.0, 400.0}};
  for (const Case& c : cases) {
    VPreferences::Instance().average_sample_points = c.points;
    VString text;
    trace_->GetProperty(VVisualGraphTrace::kPropertyExportText, text);
    const std::vector<std::string> line = fields(text.GetText());
    // Trial, trace, ignore-stdev flag, unit, the values, and the empty field after the last tab.
    ASSERT_EQ(line.size(), 4 + c.values + 1) << c.points;
    EXPECT_EQ(line[1], trace_->GetName());
    EXPECT_EQ(line[2], "0");
    EXPECT_NEAR(std::stod(line[4]), c.first, 1e-6) << c.points;
    EXPECT_NEAR(std::stod(line[4 + c.values - 1]), c.last, 1e-6) << c.points;
  }
  // A second trace's block follows on a new line.
  VString both;
  pane_->GetProperty(VVisualGraphTrace::kPropertyExportText, both);
  trace_->GetProperty(VVisualGraphTrace::kPropertyExportText, both);
  EXPECT_NE(both.GetText().find("\r\n"), std::string::npos);
  VPreferences::Instance().average_sample_points = 51;
}

TEST_F(GraphTraceContextTest, RemoveByName_TakesTheNamedTraceButNeverTheGraphsLast) {
  auto* graph = new VVisualGraphCache;
  pane_->AddChild(graph);
  graph->Release();
  auto* first = new VVisualGraphTrace(knee_, nullptr, 0);
  graph->AddChild(first);
  first->Release();
  first->SetProperty(VVisualGraphTrace::kPropertyRemoveByName, VString(first->GetLabel()));
  EXPECT_EQ(graph->GetChildCount(), 1);
  // A trace of another trial keeps its place when the first trial's label is given.
  VRef<VTreeNode> other_trial = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(other_trial.get());
  auto* second = new VVisualGraphTrace(AddSeries(other_trial.get(), "RKneeAngles"), nullptr, 0);
  graph->AddChild(second);
  second->Release();
  EXPECT_EQ(second->GetLabel().rfind("Walk 2", 0), 0u);
  second->SetProperty(VVisualGraphTrace::kPropertyRemoveByName, VString(first->GetLabel()));
  EXPECT_EQ(graph->GetChildCount(), 2);  // not its label
  first->SetProperty(VVisualGraphTrace::kPropertyRemoveByName, VString(first->GetLabel()));
  ASSERT_EQ(graph->GetChildCount(), 1);
  EXPECT_EQ(graph->ChildAt(0), second);
}

TEST_F(GraphTraceContextTest, DeviationSettings_NeedTheAverageAndASelectedTrace) {
  VInteger on(1, nullptr);
  trace_->SetProperty(VVisualGraphTrace::kPropertyShowStdevLines, on);
  EXPECT_FALSE(trace_->GetShowDeviationLines());  // neither averaged nor selected
  trace_->SetProperty(VVisualGraphTrace::kPropertyAverage, on);
  trace_->SetProperty(VVisualGraphTrace::kPropertyShowStdevLines, on);
  EXPECT_FALSE(trace_->GetShowDeviationLines());  // not selected
  trace_->SetSelected(1);
  trace_->SetProperty(VVisualGraphTrace::kPropertyShowStdevLines, on);
  trace_->SetProperty(VVisualGraphTrace::kPropertyStdevLineColour, VInteger(0x0000FF, nullptr));
  EXPECT_TRUE(trace_->GetShowDeviationLines());
  EXPECT_EQ(trace_->GetDeviationLineColour(), 0x0000FFu);
  VInteger asked(0, nullptr);
  EXPECT_EQ(trace_->GetProperty(VVisualGraphTrace::kPropertyShowStdevLines, asked), 1);
  EXPECT_EQ(asked.AsInt(), 1);
}

TEST_F(GraphTraceContextTest, Find_SelectsTheTracesWhoseNamePartHoldsTheText) {
  const struct {
    const char* text;
    int32_t selected;
  } cases[] = {{"Left", 1}, {"", 0}, {"Right", 0}};
  for (const auto& c : cases) {
    VVisualGraphTrace::SelectByNamePart(pane_, c.text);
    EXPECT_EQ(trace_->GetSelected(), c.selected) << c.text;
  }
}

TEST_F(GraphTraceContextTest, ValueAtATimeOfASynchronisedPartnerIsReadAtTheSamePhase) {
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 4, U("s")));
  VEventContext* right = AddContext("Right", {{FC, 1.5}, {FC, 2.5}, {FC, 3.5}});
  right->SetMasks(0, 0);
  VDouble value;
  plat::Point point;
  // Alone, the trace reads its value at the time itself: frame 200.
  ASSERT_TRUE(trace_->ValueAndPoint(VDouble(2.0, U("s")), value, point));
  EXPECT_NEAR(value.AsDouble(), 200.0, 1e-6);
  // Synchronised with Right, 2.0 s is half way through Right's first cycle (1.5 to 2.5): the
  // same phase of Left's first cycle (1 to 2) is 1.5 s, frame 150.
  left_->SetPartner(right);
  ASSERT_TRUE(trace_->ValueAndPoint(VDouble(2.0, U("s")), value, point));
  EXPECT_NEAR(value.AsDouble(), 150.0, 1e-6);
  left_->SetPartner(nullptr);
}

}  // namespace
