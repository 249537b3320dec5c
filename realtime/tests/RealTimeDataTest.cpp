#include <gtest/gtest.h>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/tests/VisualGroupDouble.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeStick.h"
#include "realtime/VDataRealTimeTime.h"

namespace {

class RealTimeDataTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    RegisterRealTimeDataClasses();
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }
};

// Each live class is made back as itself, so that its own reader takes what it wrote: a stick
// read as a marker, or a segment or time read as a single value, would read the wrong fields.
TEST_F(RealTimeDataTest, EveryLiveClassReadsBackAsItself) {
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  marker->SetName("LASI");
  marker->SetComponent(100, 0);
  marker->SetComponent(200, 1);
  marker->SetComponent(300, 2);
  VRef<VDataRealTimeMarker> marker_copy = recordtest::RoundTrip<VDataRealTimeMarker>(*marker);
  ASSERT_TRUE(marker_copy);
  EXPECT_EQ(marker_copy->GetClassName(), "VDataRealTimeMarker");
  EXPECT_DOUBLE_EQ(marker_copy->GetValueAt(0).AsVVector().y, 200);

  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  stick->SetEnds(marker.get(), nullptr);
  stick->SetColour(0x00FF00FF);
  VRef<VDataRealTimeStick> stick_copy = recordtest::RoundTrip<VDataRealTimeStick>(*stick);
  ASSERT_TRUE(stick_copy);
  EXPECT_EQ(stick_copy->GetColour(), 0x00FF00FFu);
  EXPECT_EQ(stick_copy->GetPathA(), stick->GetPathA());
  EXPECT_FALSE(stick_copy->GetPathB());

  VRef<VDataRealTimeSegment> segment = MakeRef<VDataRealTimeSegment>();
  segment->SetName("Pelvis");
  segment->SetScale(0, 1000);
  segment->SetComponent(1500, 0);
  segment->SetComponent(0.5, 5);
  VRef<VDataRealTimeSegment> segment_copy = recordtest::RoundTrip<VDataRealTimeSegment>(*segment);
  ASSERT_TRUE(segment_copy);
  EXPECT_EQ(segment_copy->GetDisplayName(), "Pelvis");
  EXPECT_DOUBLE_EQ(segment_copy->GetValueAt(0).AsVVector().x, 1.5);
  EXPECT_DOUBLE_EQ(segment_copy->GetDeviationAt(0).AsVVector().z, 0.5);

  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  EXPECT_TRUE(recordtest::RoundTrip<VDataRealTimeTime>(*time));
}

TEST_F(RealTimeDataTest, Components_SetPresenceAndIgnoreOtherIndices) {
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  for (uint8_t i = 0; i < 3; ++i) marker->SetComponent(0, i);
  EXPECT_FALSE(marker->GetValueAt(0).IsSet());  // a zero vector has no value
  marker->SetComponent(0.0, 3);
  EXPECT_TRUE(marker->GetValueAt(0).IsSet());
  marker->SetComponent(1.0, 3);
  EXPECT_FALSE(marker->GetValueAt(0).IsSet());
  marker->SetComponent(9, 4);
  EXPECT_DOUBLE_EQ(marker->GetValueAt(0).AsVVector().x, 0);

  VRef<VDataRealTimeSegment> segment = MakeRef<VDataRealTimeSegment>();
  segment->SetComponent(7, 6);
  EXPECT_DOUBLE_EQ(segment->GetValueAt(0).AsVVector().x, 0);
  EXPECT_EQ(segment->GetSubKind(), 1);

  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  time->SetScale(0, 100);
  time->SetComponent(123.9, 0);
  EXPECT_EQ(VDataRealTimeTime::GetLatestTime(), 123);
  EXPECT_DOUBLE_EQ(time->GetValueAt(0).AsDouble(), 1.239);
}

// A parent visual standing for a graph pane.
class PaneDouble : public VisualGroupDouble {
 public:
  static PaneDouble* Make() { return new PaneDouble; }

 protected:
  ~PaneDouble() override = default;
};

TEST_F(RealTimeDataTest, GraphKind_LiveDataScrollsAndTheTimeIsAValue) {
  PaneDouble* pane = PaneDouble::Make();
  VRef<VDataRealTimeMarker> marker = MakeRef<VDataRealTimeMarker>();
  VRef<VDataRealTimeStick> stick = MakeRef<VDataRealTimeStick>();
  VRef<VDataRealTimeTime> time = MakeRef<VDataRealTimeTime>();
  EXPECT_TRUE(dynamic_cast<VVisualRTTrace*>(marker->CreateVisual(VData::kViewGraph, pane)));
  EXPECT_EQ(stick->CreateVisual(VData::kViewGraph, pane), nullptr);
  EXPECT_TRUE(dynamic_cast<VVisualGraphTrace*>(time->CreateVisual(VData::kViewGraph, pane)));
  EXPECT_EQ(marker->CreateVisual(VData::kViewWorkspace, pane), nullptr);
  EXPECT_EQ(pane->GetChildCount(), 2);
  pane->Release();
  EXPECT_EQ(marker->GetObserverCount(), 0u);
}

}  // namespace
