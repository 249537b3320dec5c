/*
 * Checks how data objects make graph traces through CreateVisual and who holds the references
 * afterwards. The fixture supplies a new parent pane for each test; a test asks a data object for
 * a graph visual and then inspects the trace among the pane's children. Colour turns are static
 * state shared between tests, so they are reset before any trace is made. Releasing the pane or
 * the data object shows which side kept the other alive.
 */
#include <gtest/gtest.h>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/tests/VisualGroupDouble.h"

namespace {

// A parent visual standing for a graph pane's trace container.
class GroupPaneDouble : public VisualGroupDouble {
 public:
  static GroupPaneDouble* Make() { return new GroupPaneDouble; }

 protected:
  // Protected, so an instance must come from Make() and end through Release().
  ~GroupPaneDouble() override = default;
};

// A data function that counts the functions alive, so that a leaked reference shows.
class FunctionDouble : public VDataFunctionBase {
 public:
  static inline int alive = 0;
  FunctionDouble() { ++alive; }
  ~FunctionDouble() override { --alive; }
  const VType* Evaluate(VData&, int32_t, bool) override { return nullptr; }
};

class GraphTraceTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    InstallDrawingTraceMakers();
    // Single values and series count their turns apart, so both need resetting; otherwise the
    // expected colours would depend on the tests run before.
    VDataSingleValue::ResetTraceColours();
    VDataTimeSeries::ResetTraceColours();
    pane_ = GroupPaneDouble::Make();
  }
  void TearDown() override {
    // A test that releases the pane itself must put a new one in pane_, or this would release it
    // twice.
    pane_->Release();
    ValueTest::TearDown();
  }

  VVisualGraphTrace* TraceAt(int32_t index) const {
    return dynamic_cast<VVisualGraphTrace*>(pane_->ChildAt(index));
  }

  GroupPaneDouble* pane_ = nullptr;
};

// Red sits in the low byte: Rgb(128, 64, 0) gives 0x4080.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

TEST_F(GraphTraceTest, SingleValue_GraphKindAddsATraceWithItsFunction) {
  VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
  value->SetValueAt(0, std::make_unique<VDouble>(1.5), nullptr);
  auto* function = new FunctionDouble;
  value->SetFunction(function);

  // The refused calls come first, so the single child and first colour checked below also prove
  // that they used up nothing.
  EXPECT_EQ(value->CreateVisual(VData::kViewWorkspace, pane_), nullptr);
  EXPECT_EQ(value->CreateVisual(VData::kViewGraph, nullptr), nullptr);
  VVisual* made = value->CreateVisual(VData::kViewGraph, pane_);
  ASSERT_EQ(pane_->GetChildCount(), 1);
  VVisualGraphTrace* trace = TraceAt(0);
  ASSERT_EQ(trace, made);
  EXPECT_EQ(trace->GetData(), value.get());
  EXPECT_EQ(trace->GetFunction(), function);
  EXPECT_EQ(value->GetFunction(), nullptr);  // handed over to the trace
  EXPECT_EQ(trace->GetColour(), Rgb(128, 0, 0));
  EXPECT_EQ(trace->GetReferenceCount(), 1);  // the pane's
  EXPECT_EQ(value->GetObserverCount(), 1u);

  // The trace lets the function go with itself.
  pane_->Release();
  pane_ = GroupPaneDouble::Make();
  // The value is still alive here, so a count of zero shows that the trace held the last
  // reference.
  EXPECT_EQ(FunctionDouble::alive, 0);
  EXPECT_EQ(value->GetObserverCount(), 0u);
}

TEST_F(GraphTraceTest, Colours_SingleValuesAndSeriesKeepTheirOwnTurnOfTen) {
  const uint32_t expected[] = {Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(0, 0, 128),
                               Rgb(128, 128, 0), Rgb(128, 0, 128), Rgb(0, 128, 128),
                               Rgb(128, 64, 64), Rgb(64, 128, 64), Rgb(64, 64, 128),
                               Rgb(0, 0, 0),     Rgb(128, 0, 0)};
  VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
  VRef<VDataTimeDoubles> channel = MakeRef<VDataTimeDoubles>();
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  // One value makes all eleven traces: the turn advances per trace, and the eleventh wraps to the
  // first colour.
  for (int i = 0; i < 11; ++i) value->CreateVisual(VData::kViewGraph, pane_);
  channel->CreateVisual(VData::kViewGraph, pane_);
  marker->CreateVisual(VData::kViewGraph, pane_);
  ASSERT_EQ(pane_->GetChildCount(), 13);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(TraceAt(i)->GetColour(), expected[i]) << i;
  // The series' turn is their own: the first two series traces take the first two colours.
  EXPECT_EQ(TraceAt(11)->GetColour(), expected[0]);
  EXPECT_EQ(TraceAt(12)->GetColour(), expected[1]);
  EXPECT_EQ(TraceAt(12)->GetData(), marker.get());
}

TEST_F(GraphTraceTest, Trace_LeavesThePaneWhenItsDataObjectGoes) {
  VRef<VDataTimeDoubles> channel = MakeRef<VDataTimeDoubles>();
  channel->CreateVisual(VData::kViewGraph, pane_);
  ASSERT_TRUE(TraceAt(0));
  // Drops the test's only reference; a trace that kept its data alive would leave the count at 1.
  channel = nullptr;
  EXPECT_EQ(pane_->GetChildCount(), 0);
}

}  // namespace
