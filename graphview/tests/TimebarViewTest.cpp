// The time line of the playback bar on its own: the nearest event either way, the event bars'
// record, the menu without a clock and the event bar's picture.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/tests/VisualTestSupport.h"
#include "graphview/VViewTimebar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "units/VUnitManager.h"

namespace {

// The contexts a stored bar names, and the event markers the bars make.
class TimebarServices : public VDataModelServices {
 public:
  VEventContext* context = nullptr;
  VDataBarElement* FindApplicationData(const std::string& path) override {
    return context && path == context->GetPath(true, 0) ? context : nullptr;
  }
  VVisual* CreateEventMarker(VDataEventInstant& event, uint32_t bitmap, VVisual* parent) override {
    return MakeEventMarker(event, bitmap, parent);
  }
};

class TimebarViewTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    context_ = MakeRef<VEventContext>("Left");
    for (double time : {1.0, 2.0, 3.0}) {
      VRef<VDataEventInstant> event =
          MakeRef<VDataEventInstant>("Foot Contact", VDataEventInstant::kFootContact, time);
      context_->AddElement(event.get());
    }
    services_.context = context_.get();
  }
  void TearDown() override {
    context_ = nullptr;
    DrawingTest::TearDown();
  }

  static VDouble Next(VViewTimebar& view, double from, bool forward) {
    VDouble time(from, VUnitManager::Instance().FindUnit("s"));
    view.GetNextEventTime(time, forward);
    return time;
  }

  TimebarServices services_;
  ScopedDataModelServices scope_{services_};
  VRef<VEventContext> context_;
};

TEST_F(TimebarViewTest, NextEventIsTheNearestStrictlyAfterOrBefore) {
  VViewTimebar view;
  // Without events neither direction has an answer.
  EXPECT_FALSE(Next(view, 1.5, true).IsSet());
  EXPECT_FALSE(Next(view, 1.5, false).IsSet());

  view.GetUpperBar()->SetEventContext(context_.get());
  ASSERT_EQ(view.GetUpperBar()->GetChildCount(), 3);
  struct Case {
    double from;
    bool forward;
    bool found;
    double expected;
  };
  const Case cases[] = {
      {1.5, true, true, 2.0},  {1.5, false, true, 1.0}, {2.0, true, true, 3.0},
      {2.0, false, true, 1.0}, {3.0, true, false, 0.0}, {1.0, false, false, 0.0},
      {-4.0, true, true, 1.0}, {9.0, false, true, 3.0},
  };
  for (const Case& c : cases) {
    const VDouble next = Next(view, c.from, c.forward);
    EXPECT_EQ(next.IsSet(), c.found) << c.from << (c.forward ? " forward" : " backward");
    if (c.found) {
      EXPECT_DOUBLE_EQ(next.AsDouble(), c.expected) << c.from;
    }
  }
}

TEST_F(TimebarViewTest, TheEventBarsRecordKeepsTheirContexts) {
  std::string bytes;
  {
    VViewTimebar view;
    view.GetLowerBar()->SetEventContext(context_.get());
    EXPECT_EQ(context_->GetShownFlag(), 1);
    bytes = WriteFile([&](VObjectStreamer& stream) { view.SaveEventBars(stream); });
  }
  EXPECT_EQ(context_->GetShownFlag(), 0);

  VViewTimebar read;
  ReadFile(bytes, [&](VObjectStreamer& stream) { read.LoadEventBars(stream); });
  EXPECT_EQ(read.GetUpperBar()->GetEventContext(), nullptr);
  EXPECT_EQ(read.GetLowerBar()->GetEventContext(), context_.get());
  EXPECT_EQ(read.GetLowerBar()->GetChildCount(), 3);
  EXPECT_EQ(read.GetLowerBar()->GetThickness(), VViewTimebar::kBarThickness);

  // Another version is refused with the system's text.
  std::string other = bytes;
  const std::string head = WriteFile([](VObjectStreamer&) {});
  other[head.size()] = 2;
  EXPECT_EQ(ReadError(other, [&](VObjectStreamer& stream) { read.LoadEventBars(stream); }),
            "Unknown version number 2 found!");
}

TEST_F(TimebarViewTest, ADamagedLayoutsSizesAreKeptToWhatAPaneCanShow) {
  // Thicknesses and insets at the ends of the integer range, as a damaged report holds them: the
  // bars are read, measured and painted (the sanitizers stop any overflow on the way).
  struct Case {
    int32_t thickness;
    int32_t inset;
  };
  const Case cases[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}};
  for (const Case& c : cases) {
    std::string bytes;
    {
      VViewTimebar view;
      for (VVisualBar* bar : {view.GetUpperBar(), view.GetLowerBar()}) {
        bar->SetOrientation(0xC8A078, 0, c.thickness);
        bar->SetInsets(c.inset, c.inset, c.inset, c.inset);
      }
      view.GetLowerBar()->SetEventContext(context_.get());
      bytes = WriteFile([&](VObjectStreamer& stream) { view.SaveEventBars(stream); });
    }
    VViewTimebar read;
    ReadFile(bytes, [&](VObjectStreamer& stream) { read.LoadEventBars(stream); });
    for (VVisualBar* bar : {read.GetUpperBar(), read.GetLowerBar()}) {
      EXPECT_GE(bar->GetThickness(), 0) << c.thickness;
      EXPECT_LE(bar->GetThickness(), VVisualArea::kMaxExtent) << c.thickness;
      EXPECT_LE(std::abs(int64_t{bar->GetInsets().left}), VVisualArea::kMaxExtent) << c.inset;
    }
    auto picture = plat::gfx::Bitmap::create({400, 80});
    plat::gfx::DeviceContext dc(picture);
    dc.set_bk_color(VViewTimebar::kBackgroundColour);
    read.GetRoot()->Paint(dc, {0, 0, 400, 80});
    read.GetRoot()->Paint(dc, {0, 0, 400, 80});
  }
}

TEST_F(TimebarViewTest, WithoutAClockTheMenuGetsOnlyASeparator) {
  VViewTimebar view;
  ASSERT_EQ(view.GetRoot()->GetClock(), nullptr);
  plat::menu::Menu empty;
  view.AddTargetMenuItems(empty);
  EXPECT_EQ(empty.count(), 0);
  plat::menu::Menu some;
  some.append(plat::menu::kString, 1, "Item");
  view.AddTargetMenuItems(some);
  EXPECT_EQ(some.count(), 2);
}

TEST_F(TimebarViewTest, ASelectedBarIsFramedInAColourMadeFromItsOwn) {
  struct Case {
    uint32_t colour;
    uint32_t frame;
  };
  // Blue from the low seven bits and green from the top bit of the halved colour's low byte.
  const Case cases[] = {{0xC8A078, 0x3C0000}, {256, 0x008000}};
  for (const Case& c : cases) {
    VViewTimebar view;
    VVisualBar* bar = view.GetUpperBar();
    bar->SetColour(c.colour);
    bar->SetSelected(1);
    auto picture = plat::gfx::Bitmap::create({400, 80});
    plat::gfx::DeviceContext dc(picture);
    dc.set_bk_color(VViewTimebar::kBackgroundColour);
    view.GetRoot()->Paint(dc, {0, 0, 400, 80});
    const plat::Rect drawn = bar->GetRect();
    ASSERT_FALSE(drawn.is_empty());
    EXPECT_EQ(picture->pixel(drawn.left, drawn.top), c.frame) << c.colour;
    EXPECT_EQ(picture->pixel(drawn.left + 3, drawn.top + 3), c.colour) << c.colour;
  }
}

}  // namespace

namespace {

// A time line whose root answers the current time (16) and the replay loop's ends (17, 18) and
// keeps what it is told of them.
class ReplayRoot : public VVisualCache {
 public:
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code < 16 || code > 18) return VVisualCache::GetProperty(code, value);
    value.AssignDouble(VDouble(times[code - 16], VUnitManager::Instance().FindUnit("s")));
    return 1;
  }
  void SetProperty(int32_t code, const VType& value) override {
    if (code == 17 || code == 18) {
      times[code - 16] = value.AsDouble();
      return;
    }
    VVisualCache::SetProperty(code, value);
  }
  // The current time, the replay start and the replay end.
  double times[3] = {0.0, 0.0, 0.0};
};

TEST_F(TimebarViewTest, ReplayMarkersSnapToTheNearestEventTowardsTheCurrentTime) {
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  struct Case {
    int32_t code;
    double position;
    double now;
    double moved_to;  // the marker's end of the loop afterwards
  };
  const Case cases[] = {
      {17, 0.5, 2.5, 1.0},  // the first event after the start, before the current time
      {17, 0.5, 0.8, 0.0},  // no event between the start and the current time: it stays
      {18, 3.5, 2.5, 3.0},  // the last event before the end, after the current time
      {18, 3.5, 3.2, 0.0},
  };
  for (const Case& c : cases) {
    auto* root = new ReplayRoot;
    root->times[0] = c.now;
    auto* bar = new VVisualBar(0xC8A078, 0, 16);
    root->AddChild(bar);
    bar->Release();
    bar->SetEventContext(context_.get());
    ASSERT_EQ(bar->GetChildCount(), 3);
    auto* marker = new VVisualBitmapCursor(c.code, VVisualCursor::kVertical, 0,
                                           VVisualBitmapCursor::kModeImage, 0);
    root->AddChild(marker);
    marker->Release();
    marker->SetProperty(VVisualCursor::kPropertyTimeRange, VRange(0.0, 4.0, seconds));
    marker->SetProperty(c.code, VDouble(c.position, seconds));
    ASSERT_TRUE(marker->GetPosition().IsSet());
    marker->OnMouse(VVisual::kMouseLeftDoubleClick, 0, 0, 0);
    EXPECT_DOUBLE_EQ(root->times[c.code - 16], c.moved_to) << c.code << " " << c.now;
    root->Release();
  }
}

}  // namespace
