// A report whose only view of a trial is the time bar's lane: the lane gives the report's clock
// the trial's time, so that the person plays, steps and drags it. With two such reports open each
// clock keeps the time of its own lane while the other report is in front, and the one left after
// the other is closed still moves.

#include <gtest/gtest.h>

#include <string>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewTimebar.h"
#include "platform/fw/Document.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualiseData.h"

namespace {

namespace ui = plat::ui;

plat::Point Middle(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class TimeBarLaneClockTest : public ReportAppFixture {
 protected:
  // A trial of the seconds given at 50 frames a second: one heel marker walking along x, and the
  // left side's context with a foot strike at 1 s.
  static std::string Trial(int32_t seconds) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.frameRate = 50.0f;
    w.AddGroup("POINT");
    w.AddGroup("EVENT_CONTEXT");
    w.AddGroup("EVENT");
    w.AddInts("POINT", "USED", {1});
    w.AddFloats("POINT", "RATE", {50.0f});
    w.AddStrings("POINT", "LABELS", {"LHEE"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    w.AddInts("EVENT_CONTEXT", "USED", {1});
    w.AddStrings("EVENT_CONTEXT", "LABELS", {"Left"});
    w.AddStrings("EVENT_CONTEXT", "DESCRIPTIONS", {"left side"});
    w.AddInts("EVENT_CONTEXT", "ICON_IDS", {0});
    w.AddInts("EVENT_CONTEXT", "COLOURS", {255, 0, 0}, {3, 1});
    w.AddInts("EVENT", "USED", {1});
    w.AddStrings("EVENT", "LABELS", {"Foot Strike"});
    w.AddStrings("EVENT", "CONTEXTS", {"Left"});
    w.AddInts("EVENT", "ICON_IDS", {1});
    w.AddFloats("EVENT", "TIMES", {0.0f, 1.0f}, {2, 1});
    for (int32_t f = 0; f <= seconds * 50; ++f)
      w.AddFrame({{10.0f * static_cast<float>(f), 100.0f, 50.0f, 0}});
    return w.Write();
  }

  VTimeDialogBar& Bar() { return *app_->GetMainFrame()->GetTimeDialogBar(); }
  VViewTimebar& Line() { return *Bar().GetTimebarView(); }
  static VValdrinTimeManager& ClockOf(VValdrinViewerDoc* report) {
    return *report->GetTimeManager();
  }

  // The trial of the seconds given imported into the report in front, and its left side's
  // context put into the time bar from the data bar ("Show Context" on its row): the context,
  // or null. No pane shows the trial.
  VEventContext* ImportAndShowLeft(const std::string& name, int32_t seconds) {
    const std::string path = home().write_file("trials/" + name, Trial(seconds));
    VTreeNode* trial = ImportTrialAt(path);
    if (trial == nullptr) return nullptr;
    VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
    auto* left = events != nullptr && events->GetChildCount() > 0
                     ? dynamic_cast<VEventContext*>(events->GetChild(0))
                     : nullptr;
    if (left == nullptr) return nullptr;
    VTreeDialogbar& data_bar = *app_->GetMainFrame()->GetTreeDialogbar();
    if (!shell::testing::ClickBarFolder(Input(), data_bar, left)) return nullptr;
    shell::testing::ChooseOnBarSelection(Input(), prompts(), data_bar,
                                         VVisualiseDataTimebar::kShowContext);
    return LaneOf(left) != nullptr ? left : nullptr;
  }
  VVisualBar* LaneOf(const VEventContext* context) {
    for (bool upper : {true, false}) {
      if (Bar().GetEventBar(upper)->GetEventContext() == context) return Bar().GetEventBar(upper);
    }
    return nullptr;
  }

  // The time bar drawn as the person sees it.
  void Redraw() {
    ShowUpwards(Line().handle());
    ui::pump_pending();
    ui::update_window(Line().handle());
  }
  // The clock's red mark on the time bar dragged along the ruler to the time.
  void DragNowTo(double seconds) {
    Redraw();
    VVisualBitmapCursor* now = Line().GetCurrentTimeMarker();
    ASSERT_NE(now, nullptr);
    const plat::Rect red = now->GetDrawnRect();
    ASSERT_FALSE(red.is_empty());
    const plat::Point from = Middle(red);
    Input().drag(Line().handle(), from, {now->ValueToPixel(seconds), from.y});
    ui::pump_pending();
  }
  // The bar's button for the command clicked with the mouse.
  void Press(uint32_t id) {
    const plat::Handle button = ui::child_by_id(Bar().handle(), id);
    ASSERT_NE(button, plat::kNullHandle);
    ShowUpwards(button);
    app_->GetMainFrame()->on_idle_update();
    Input().click(button, ui::client_rect(button).center());
    ui::pump_pending();
  }
  // The report brought in front through its entry of the Window menu.
  void BringToFront(VValdrinViewerDoc& report) {
    const uint32_t entry = shell::testing::WindowMenuEntry(
        Input(), prompts(), app_->GetMainFrame()->handle(), report.title());
    ASSERT_NE(entry, 0u);
    ASSERT_TRUE(Choose(entry));
    ASSERT_EQ(ActiveReport(), &report);
  }

  // The clock has the range from 0 to the end (seconds), and is stopped.
  static void ExpectTime(VValdrinTimeManager& clock, double end) {
    EXPECT_EQ(clock.GetState(), VValdrinTimeManager::kStopped);
    const VRange full = clock.GetFullRange();
    EXPECT_NEAR(full.GetMinimum(), 0.0, 1e-6);
    EXPECT_NEAR(full.GetMaximum(), end, 1e-6);
  }
};

TEST_F(TimeBarLaneClockTest, EachReportsClockMovesOverItsOwnLanesTrial) {
  VValdrinViewerDoc* walk = NewReportFromMenu("Walk");
  ASSERT_NE(walk, nullptr);
  VEventContext* walk_left = ImportAndShowLeft("Walk.c3d", 4);
  ASSERT_NE(walk_left, nullptr);
  VValdrinTimeManager& walk_clock = ClockOf(walk);
  {
    SCOPED_TRACE("the walk's lane alone");
    ExpectTime(walk_clock, 4.0);
  }

  // Step a frame with the bar's button, play and stop with the Up key, drag the red mark.
  Press(VTimeDialogBar::kCommandStepForward);
  EXPECT_NEAR(walk_clock.GetCurrentTime().AsDouble(), 0.02, 1e-9) << "a frame of 50 a second";
  Input().click(Line().handle(), {2, 2});
  Input().key(ui::vk::kUp);
  EXPECT_TRUE(walk_clock.IsPlayingForward());
  time_->advance(500);
  Input().key(ui::vk::kUp);
  EXPECT_EQ(walk_clock.GetState(), VValdrinTimeManager::kStopped);
  EXPECT_NEAR(walk_clock.GetCurrentTime().AsDouble(), 0.52, 1e-6);
  DragNowTo(2.5);
  EXPECT_NEAR(walk_clock.GetCurrentTime().AsDouble(), 2.5, 0.05);
  double walk_time = walk_clock.GetCurrentTime().AsDouble();

  // A second report with a shorter trial: its clock has the time of its own lane; the walk's
  // keeps its own while the run is in front.
  VValdrinViewerDoc* run = NewReportFromMenu("Run");
  ASSERT_NE(run, nullptr);
  VValdrinTimeManager& run_clock = ClockOf(run);
  EXPECT_EQ(run_clock.GetState(), VValdrinTimeManager::kIdle) << "no lane shows the run yet";
  VEventContext* run_left = ImportAndShowLeft("Run.c3d", 2);
  ASSERT_NE(run_left, nullptr);
  {
    SCOPED_TRACE("the run in front");
    ExpectTime(run_clock, 2.0);
    ExpectTime(walk_clock, 4.0);
  }
  DragNowTo(1.5);
  EXPECT_NEAR(run_clock.GetCurrentTime().AsDouble(), 1.5, 0.05);
  const double run_time = run_clock.GetCurrentTime().AsDouble();
  EXPECT_DOUBLE_EQ(walk_clock.GetCurrentTime().AsDouble(), walk_time);

  // The walk in front again: its lane is back, both clocks keep their own time.
  BringToFront(*walk);
  ASSERT_NE(LaneOf(walk_left), nullptr);
  {
    SCOPED_TRACE("the walk in front again");
    ExpectTime(walk_clock, 4.0);
    ExpectTime(run_clock, 2.0);
  }
  EXPECT_DOUBLE_EQ(walk_clock.GetCurrentTime().AsDouble(), walk_time);
  DragNowTo(3.5);
  EXPECT_NEAR(walk_clock.GetCurrentTime().AsDouble(), 3.5, 0.05);
  walk_time = walk_clock.GetCurrentTime().AsDouble();
  EXPECT_DOUBLE_EQ(run_clock.GetCurrentTime().AsDouble(), run_time);

  // The walk saved and closed from its frame: the run comes in front with its lane, and its time
  // still moves.
  ASSERT_FALSE(walk->views().empty());
  const plat::Handle walk_text = walk->views().front()->handle();
  ShowUpwards(walk_text);
  Input().click(walk_text, ui::client_rect(walk_text).center());
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Walk")
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), run);
  ASSERT_NE(LaneOf(run_left), nullptr);
  {
    SCOPED_TRACE("the run left alone");
    ExpectTime(run_clock, 2.0);
  }
  EXPECT_DOUBLE_EQ(run_clock.GetCurrentTime().AsDouble(), run_time);
  Press(VTimeDialogBar::kCommandStepBackward);
  EXPECT_NEAR(run_clock.GetCurrentTime().AsDouble(), run_time - 0.02, 1e-9);
  DragNowTo(0.5);
  EXPECT_NEAR(run_clock.GetCurrentTime().AsDouble(), 0.5, 0.05);

  // The walk opened again: its lane, read from its layout, gives its new clock the trial's time
  // (and the time it was saved at) and leaves the run's alone.
  walk = OpenReport(ReportsFolder() + "/Walk");
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(walk, run);
  ASSERT_EQ(ActiveReport(), walk);
  ASSERT_NE(Bar().GetEventBar(true)->GetEventContext(), nullptr);
  {
    SCOPED_TRACE("the walk opened again");
    ExpectTime(ClockOf(walk), 4.0);
    EXPECT_DOUBLE_EQ(ClockOf(walk).GetCurrentTime().AsDouble(), walk_time) << "its saved time";
    ExpectTime(run_clock, 2.0);
  }
  DragNowTo(3.0);
  EXPECT_NEAR(ClockOf(walk).GetCurrentTime().AsDouble(), 3.0, 0.05);
  EXPECT_NEAR(run_clock.GetCurrentTime().AsDouble(), 0.5, 0.05);
}

}  // namespace
