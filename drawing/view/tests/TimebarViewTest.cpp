// The time line of the playback bar on its own: the nearest event either way, the event bars'
// record, the menu without a clock and the event bar's picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VUnitManager.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/tests/VisualTestSupport.h"
#include "drawing/view/VViewTimebar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"

namespace {

// The contexts a stored bar names, and the event markers the bars make.
class TimebarServices : public VDataModelServices {
 public:
  // Borrowed pointer, null until SetUp fills it; while it is null no path resolves.
  VEventContext* context = nullptr;
  VDataBarElement* FindApplicationData(const std::string& path) override {
    // The lookup compares against the context's own path, so a stored path finds this one object
    // or nothing.
    return context && path == context->GetPath(true, 0) ? context : nullptr;
  }
  VVisual* CreateEventMarker(VDataEventInstant& event, uint32_t bitmap, VVisual* parent) override {
    return MakeEventMarker(event, bitmap, parent);
  }
};

class TimebarViewTest : public drawingtest::DrawingTest {
 protected:
  // Builds a context with events at 1, 2 and 3 s that share name and kind, so a test can tell them
  // apart by time alone.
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

  // GetNextEventTime uses one argument both ways: the start time goes in, and the answer replaces
  // it or leaves it unset when there is no event in that direction.
  static VDouble Next(VViewTimebar& view, double from, bool forward) {
    VDouble time(from, VUnitManager::Instance().FindUnit("s"));
    view.GetNextEventTime(time, forward);
    return time;
  }

  TimebarServices services_;
  // Declared after services_, which it is initialised from: members are destroyed in reverse
  // order, so services_ outlives it.
  ScopedDataModelServices scope_{services_};
  VRef<VEventContext> context_;
};

TEST_F(TimebarViewTest, NextEventIsTheNearestStrictlyAfterOrBefore) {
  VViewTimebar view;
  // Without events neither direction has an answer.
  EXPECT_FALSE(Next(view, 1.5, true).IsSet());
  EXPECT_FALSE(Next(view, 1.5, false).IsSet());

  // The bar turns the context's events into child markers, and the count of 3 proves they exist
  // before any search is judged.
  view.GetUpperBar()->SetEventContext(context_.get());
  ASSERT_EQ(view.GetUpperBar()->GetChildCount(), 3);
  struct Case {
    double from;
    bool forward;
    bool found;
    double expected;
  };
  // An event at the start time itself never counts: from 2.0 the answers are 3.0 and 1.0. Past the
  // last event forward or the first one backward nothing is found, and the 0.0 there is a filler
  // that is not compared. Starts outside the events, -4.0 and 9.0, reach the nearest end.
  const Case cases[] = {
      {1.5, true, true, 2.0},  {1.5, false, true, 1.0}, {2.0, true, true, 3.0},
      {2.0, false, true, 1.0}, {3.0, true, false, 0.0}, {1.0, false, false, 0.0},
      {-4.0, true, true, 1.0}, {9.0, false, true, 3.0},
  };
  for (const Case& c : cases) {
    const VDouble next = Next(view, c.from, c.forward);
    EXPECT_EQ(next.IsSet(), c.found) << c.from << (c.forward ? " forward" : " backward");
    if (c.found) EXPECT_DOUBLE_EQ(next.AsDouble(), c.expected) << c.from;
  }
}

TEST_F(TimebarViewTest, TheEventBarsRecordKeepsTheirContexts) {
  std::string bytes;
  {
    // The view lives in an inner block because its destruction is part of the test: the shown flag
    // is 1 while a bar holds the context and must be back at 0 afterwards.
    VViewTimebar view;
    view.GetLowerBar()->SetEventContext(context_.get());
    EXPECT_EQ(context_->GetShownFlag(), 1);
    bytes = WriteFile([&](VObjectStreamer& stream) { view.SaveEventBars(stream); });
  }
  EXPECT_EQ(context_->GetShownFlag(), 0);

  // A fresh view has no contexts of its own, so what it holds after loading comes from the bytes
  // and the service lookup. The lower bar must end at the very same context object with its three
  // markers rebuilt, and the upper bar, saved without a context, must stay empty.
  VViewTimebar read;
  ReadFile(bytes, [&](VObjectStreamer& stream) { read.LoadEventBars(stream); });
  EXPECT_EQ(read.GetUpperBar()->GetEventContext(), nullptr);
  EXPECT_EQ(read.GetLowerBar()->GetEventContext(), context_.get());
  EXPECT_EQ(read.GetLowerBar()->GetChildCount(), 3);
  EXPECT_EQ(read.GetLowerBar()->GetThickness(), VViewTimebar::kBarThickness);

  // Another version is refused with the system's text.
  std::string other = bytes;
  // A file written with an empty body holds just what precedes the view's record, so its length is
  // the index of the record's first byte. Setting that byte to 2 changes the version number that
  // the error text then quotes.
  const std::string head = WriteFile([](VObjectStreamer&) {});
  other[head.size()] = 2;
  EXPECT_EQ(ReadError(other, [&](VObjectStreamer& stream) { read.LoadEventBars(stream); }),
            "Unknown version number 2 found!");
}

TEST_F(TimebarViewTest, WithoutAClockTheMenuGetsOnlyASeparator) {
  VViewTimebar view;
  ASSERT_EQ(view.GetRoot()->GetClock(), nullptr);
  plat::menu::Menu empty;
  view.AddTargetMenuItems(empty);
  // A separator is added only below existing items: the empty menu stays at 0, while one item plus
  // the separator makes 2.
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
  // Halving 0xC8A078 gives 0x64503C; its low byte 0x3C has no top bit, so blue is 0x3C and green
  // 0. Halving 256 gives 0x80, whose low seven bits are 0 and whose top bit is set, so green is
  // 0x80 and blue 0.
  for (const Case& c : cases) {
    VViewTimebar view;
    VVisualBar* bar = view.GetUpperBar();
    bar->SetColour(c.colour);
    bar->SetSelected(1);
    auto picture = plat::gfx::Bitmap::create({400, 80});
    plat::gfx::DeviceContext dc(picture);
    dc.set_bk_color(VViewTimebar::kBackgroundColour);
    view.GetRoot()->Paint(dc, {0, 0, 400, 80});
    // The rectangle is read after painting and must not be empty, or the two pixel positions below
    // would mean nothing.
    const plat::Rect drawn = bar->GetRect();
    ASSERT_FALSE(drawn.is_empty());
    // The corner lies on the frame; three pixels further in, the frame has ended and the bar's own
    // colour shows.
    EXPECT_EQ(picture->pixel(drawn.left, drawn.top), c.frame) << c.colour;
    EXPECT_EQ(picture->pixel(drawn.left + 3, drawn.top + 3), c.colour) << c.colour;
  }
}

}  // namespace
