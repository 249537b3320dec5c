// The time line of the playback bar on its own: the nearest event either way, the event bars'
// record, the menu without a clock and the event bar's picture; and the replay loop's markers on
// the time bar of the running program, double-clicked by a person.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/tests/VisualTestSupport.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewTimebar.h"
#include "graphview/tests/LeftSideWalk.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualiseData.h"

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

namespace ui = plat::ui;

// The time bar a person sees: a report of the authoring program with a C3D trial imported with
// Data > Import File, its event context shown in the time bar from the data bar, and the replay
// loop turned on from the time bar's own menu. Clicks and drags enter through the desktop's input.
class TimebarReplayTest : public ReportAppFixture {
 protected:
  // A trial of four seconds at 50 frames a second: one marker walking along x, and the left
  // side's context with foot strikes at 1, 2 and 3 s.
  static std::string Trial() {
    return graphview_test::LeftSideWalk(
        {{"Foot Strike", 0, 1.0f}, {"Foot Strike", 0, 2.0f}, {"Foot Strike", 0, 3.0f}},
        [](float) { return 50.0f; });
  }

  // The replay loop's marker of the code (its start or its end) on the time bar.
  static VVisualBitmapCursor* ReplayMarker(VViewTimebar& line, int32_t code) {
    VVisualBitmapCursor* found = nullptr;
    std::function<void(VVisual*)> find = [&](VVisual* visual) {
      auto* cursor = dynamic_cast<VVisualBitmapCursor*>(visual);
      if (cursor && cursor->GetPositionCode() == code) found = cursor;
      for (int32_t i = 0; i < visual->GetChildCount() && !found; ++i) find(visual->ChildAt(i));
    };
    find(line.GetRootVisual());
    return found;
  }

  static plat::Point Middle(const plat::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

// A double click on a replay marker moves the loop's end towards the clock's time, onto the
// nearest event the lanes show on the way, and leaves it where it is when no event lies between
// it and the clock's time.
TEST_F(TimebarReplayTest, ReplayMarkersSnapToTheNearestEventTowardsTheCurrentTime) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const std::string path = home().write_file("trials/Walk.c3d", Trial());
  prompts().expect_file_open().pick_files({path});
  ASSERT_TRUE(Choose(VFileManager::kCommandImportFile));
  VTreeNode* trial = nullptr;
  for (int32_t i = 0; i < report->GetRoot()->GetChildCount(); ++i) {
    if (report->GetRoot()->GetChild(i)->GetDisplayName() == "Walk.c3d")
      trial = report->GetRoot()->GetChild(i);
  }
  ASSERT_NE(trial, nullptr);
  VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
  ASSERT_NE(events, nullptr);
  ASSERT_GE(events->GetChildCount(), 1);
  auto* left = dynamic_cast<VEventContext*>(events->GetChild(0));
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->GetDataCount(), 3);

  // The walking marker shown in a pane (a double click on its row in the data bar), which gives
  // the report's clock the trial's time; "Show Context" on the context in the data bar's tree
  // puts its lane into the time bar.
  VTreeDialogbar& data_bar = *app_->GetMainFrame()->GetTreeDialogbar();
  VTreeNode* markers = trial->FindNodeOfType(element_type::kTrajectories);
  ASSERT_TRUE(markers != nullptr && markers->GetDataCount() == 1);
  ASSERT_TRUE(shell::testing::DoubleClickBarRow(Input(), data_bar, markers->GetData(0)));
  // The pane the frame made for it, painted as the screen shows it: its first picture gives the
  // clock the marker's time.
  plat::fw::View* pane = report->views().empty() ? nullptr : report->views().back();
  ASSERT_NE(pane, nullptr);
  ShowUpwards(pane->handle());
  ui::invalidate_rect(pane->handle(), nullptr, false);
  ui::update_window(pane->handle());
  ASSERT_FALSE(report->GetTimeManager()->GetTimeAllocations().empty());
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), data_bar, left));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), data_bar,
                                       VVisualiseDataTimebar::kShowContext);
  VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
  ASSERT_NE(bar, nullptr);
  VViewTimebar* line = bar->GetTimebarView();
  ASSERT_TRUE(line != nullptr && line->has_window());
  ShowUpwards(line->handle());
  VVisualBar* lane = bar->GetEventBar(true)->GetEventContext() == left ? bar->GetEventBar(true)
                                                                       : bar->GetEventBar(false);
  ASSERT_EQ(lane->GetEventContext(), left);
  ASSERT_EQ(lane->GetChildCount(), 3) << "a mark for each event";

  // The replay loop on, over the whole trial, from the menu a right click on the time bar opens.
  ui::update_window(line->handle());
  const plat::Rect area = ui::client_rect(line->handle());
  shell::testing::ChooseAt(Input(), prompts(), line->handle(), {area.right - 3, area.top + 3},
                           VViewTimebar::kCommandReplayLoop);
  ui::pump_pending();
  VValdrinTimeManager* clock = report->GetTimeManager();
  ASSERT_TRUE(clock->GetActiveRange().IsSet());
  VVisualBitmapCursor* now_marker = line->GetCurrentTimeMarker();
  ASSERT_NE(now_marker, nullptr);

  struct Case {
    int32_t code;
    double now;       // where the person drags the clock's red mark
    double moved_to;  // the marker's place afterwards; below 0: where it was
  };
  const Case cases[] = {
      {VVisualBitmapCursor::kPropertyReplayStart, 0.8, -1.0},  // no event before the clock
      {VVisualBitmapCursor::kPropertyReplayStart, 2.5, 1.0},   // the first event after the start
      {VVisualBitmapCursor::kPropertyReplayEnd, 3.2, -1.0},    // no event after the clock
      {VVisualBitmapCursor::kPropertyReplayEnd, 2.5, 3.0},     // the last event before the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.code == VVisualBitmapCursor::kPropertyReplayStart ? "start, clock at "
                                                                      : "end, clock at ") +
                 std::to_string(c.now));
    // The clock's red mark dragged along the ruler to the time.
    ui::update_window(line->handle());
    const plat::Rect red = now_marker->GetDrawnRect();
    ASSERT_FALSE(red.is_empty());
    const plat::Point from = Middle(red);
    Input().drag(line->handle(), from, {now_marker->ValueToPixel(c.now), from.y});
    ui::pump_pending();
    ASSERT_NEAR(clock->GetCurrentTime().AsDouble(), c.now, 0.1);

    VVisualBitmapCursor* marker = ReplayMarker(*line, c.code);
    ASSERT_NE(marker, nullptr);
    ui::update_window(line->handle());
    ASSERT_TRUE(marker->GetPosition().IsSet());
    const double was = marker->GetPosition().AsDouble();
    const plat::Rect grip = marker->GetDrawnRect();
    ASSERT_FALSE(grip.is_empty());
    Input().double_click(line->handle(), Middle(grip));
    ui::pump_pending();
    ASSERT_TRUE(marker->GetPosition().IsSet());
    EXPECT_NEAR(marker->GetPosition().AsDouble(), c.moved_to < 0 ? was : c.moved_to, 1e-6);
    const VRange loop = clock->GetActiveRange();
    EXPECT_NEAR(
        c.code == VVisualBitmapCursor::kPropertyReplayStart ? loop.GetMinimum() : loop.GetMaximum(),
        marker->GetPosition().AsDouble(), 1e-6)
        << "the clock's loop follows the marker";
  }
}

}  // namespace
