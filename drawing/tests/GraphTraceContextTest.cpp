#include <gtest/gtest.h>

#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VUnitManager.h"
#include "datamodel/tests/EventContextSupport.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"

namespace {

using namespace eventtest;

// Stands for the root's clock (property 16) and records what the traces tell the root.
class ClockDouble : public VVisual {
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
  ~ClockDouble() override = default;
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
    clock_ = new ClockDouble;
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
  ClockDouble* clock_ = nullptr;
  VVisualGraphTrace* trace_ = nullptr;
};

TEST_F(GraphTraceContextTest, ContextWindow_IsTheCycleAroundTheCurrentTime) {
  EXPECT_EQ(trace_->GetContext(), left_);
  EXPECT_TRUE(trace_->HasEventContext());
  EXPECT_EQ(trace_->GetLabel(), "LKneeAngles (Left)");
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

}  // namespace
