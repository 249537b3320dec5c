// Gait events edited on the time bar's lane with two reports open, each with the sample walk and
// a "Right" context of its own in the lane: each edit and its Undo and Redo act on the report in
// front only, and each report, saved at File > Exit, opens in the viewer with its events where
// the person left them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "graphview/VViewTimebar.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace {

namespace ui = plat::ui;
using TimedEvents = std::vector<std::pair<std::string, double>>;

plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class EventEditTwoReportsTest : public shell::test::BothProgramsFixture {
 protected:
  VTimeDialogBar* TimeBar() { return app_->GetMainFrame()->GetTimeDialogBar(); }
  VViewTimebar* Line() { return TimeBar()->GetTimebarView(); }
  // The lane of the time bar that shows the context; null when none does.
  VVisualBar* LaneOf(const VEventContext* context) {
    for (bool upper : {true, false}) {
      VVisualBar* lane = TimeBar()->GetEventBar(upper);
      if (lane != nullptr && lane->GetEventContext() == context) return lane;
    }
    return nullptr;
  }
  // The time bar drawn afresh, so that the lanes and markers stand where the person sees them.
  void Redraw() {
    ui::show_window(TimeBar()->handle(), ui::sw::kShow);
    ui::pump_pending();
    ui::update_window(Line()->handle());
  }
  VVisualBitmapCursor* MarkerOf(VVisualBar& lane, const VDataEventInstant* event) {
    for (int32_t i = 0; i < lane.GetChildCount(); ++i) {
      auto* marker = dynamic_cast<VVisualBitmapCursor*>(lane.ChildAt(i));
      if (marker && marker->GetValue() == event) return marker;
    }
    return nullptr;
  }
  // The sample walk imported into the report in front, a marker of it drawn in a graph (its
  // components from the data bar's menu), and a "Right" context shown in the time bar: the
  // context, or null.
  VEventContext* WalkWithRightInTheTimeBar() {
    VEventContext* right = ImportSampleWithContext("Right");
    if (right == nullptr) return nullptr;
    SelectRow(FindSeries(right->GetParent()->GetParent(), "RFT1"));
    BarCommand(kAllComponents);
    right->ShowInTimeBar();
    Redraw();
    return LaneOf(right) != nullptr ? right : nullptr;
  }
  // The clock of the report in front set to the time, then "Add Event" > "Foot Contact" from
  // the menu a right click on the context's lane opens (clear of its markers), named as given.
  void AddContactAt(VEventContext& context, double time, const std::string& name) {
    ASSERT_TRUE(ActiveReport()->GetTimeManager()->SetTime(
        VDouble(time, VUnitManager::Instance().FindUnit("s"))));
    Redraw();
    VVisualBar* lane = LaneOf(&context);
    ASSERT_NE(lane, nullptr);
    const plat::Rect strip = lane->GetRect();
    plat::Point at{-1, (strip.top + strip.bottom) / 2};
    for (int32_t x = strip.left + 2; x < strip.right - 2 && at.x < 0; ++x) {
      bool clear = true;
      for (int32_t i = 0; i < lane->GetChildCount() && clear; ++i) {
        auto* other = dynamic_cast<VVisualBitmapCursor*>(lane->ChildAt(i));
        if (other) clear = !other->GetDrawnRect().inflated(2, 2).contains(plat::Point{x, at.y});
      }
      if (clear) at.x = x;
    }
    ASSERT_GE(at.x, 0);
    prompts().expect_popup_menu().choose(VVisualBar::kCommandAddFootContact);
    prompts().expect_dialog(152).set_field("1026", name).answer(plat::prompt::kDialogOk);
    Input().click(Line()->handle(), at, ui::MouseButton::Right);
    ui::pump_pending();
  }
  // The named event's marker dragged along its lane by dx pixels.
  void DragEvent(VEventContext& context, const std::string& name, int32_t dx) {
    ASSERT_TRUE(ActiveReport()->GetTimeManager()->SetTime(
        VDouble(0.0, VUnitManager::Instance().FindUnit("s"))));
    Redraw();
    VVisualBar* lane = LaneOf(&context);
    ASSERT_NE(lane, nullptr);
    VVisualBitmapCursor* marker = MarkerOf(*lane, Named(context, name));
    ASSERT_NE(marker, nullptr);
    ASSERT_FALSE(marker->GetDrawnRect().is_empty());
    const plat::Point grip = Centre(marker->GetDrawnRect());
    Input().drag(Line()->handle(), grip, {grip.x + dx, grip.y}, 8);
    ui::pump_pending();
  }
  // "Remove Event" from the menu a right click on the named event's marker opens.
  void RemoveEvent(VEventContext& context, const std::string& name) {
    Redraw();
    VVisualBar* lane = LaneOf(&context);
    ASSERT_NE(lane, nullptr);
    VVisualBitmapCursor* marker = MarkerOf(*lane, Named(context, name));
    ASSERT_NE(marker, nullptr);
    prompts().expect_popup_menu().choose(VVisualBar::kCommandRemoveEvent);
    Input().click(Line()->handle(), Centre(marker->GetDrawnRect()), ui::MouseButton::Right);
    ui::pump_pending();
  }
  static VDataEventInstant* Named(VEventContext& context, const std::string& name) {
    return dynamic_cast<VDataEventInstant*>(context.FindData(name, false, false));
  }
  static TimedEvents EventsOf(const VEventContext* context) {
    TimedEvents out;
    for (int32_t i = 0; context != nullptr && i < context->GetDataCount(); ++i) {
      if (auto* e = dynamic_cast<VDataEventInstant*>(context->GetData(i)))
        out.emplace_back(e->GetName(false), e->GetTime());
    }
    return out;
  }
  static VEventContext* RightOf(VValdrinViewerDoc* report) {
    VTreeNode* trial = report ? report->GetRoot()->FindNodeOfType(element_type::kFile) : nullptr;
    VTreeNode* events = trial ? trial->FindNodeOfType(element_type::kEvents) : nullptr;
    return events ? dynamic_cast<VEventContext*>(events->FindNode("Right", true)) : nullptr;
  }
};

TEST_F(EventEditTwoReportsTest, EachEditAndItsUndoActOnTheReportInFrontAndBothAreSaved) {
  const std::string walk_folder = home().path() + "/reports/Walk";
  const std::string run_folder = home().path() + "/reports/Run";
  StartAuthoring();
  VValdrinViewerDoc* walk = OpenReport(walk_folder);
  ASSERT_NE(walk, nullptr);
  VEventContext* walk_right = WalkWithRightInTheTimeBar();
  ASSERT_NE(walk_right, nullptr);
  AddContactAt(*walk_right, 1.0, "FC1");
  ASSERT_EQ(EventsOf(walk_right), (TimedEvents{{"FC1", 1.0}}));

  VValdrinViewerDoc* run = OpenReport(run_folder);
  ASSERT_NE(run, nullptr);
  VEventContext* run_right = WalkWithRightInTheTimeBar();
  ASSERT_NE(run_right, nullptr);
  AddContactAt(*run_right, 1.5, "FC1");
  ASSERT_EQ(EventsOf(run_right), (TimedEvents{{"FC1", 1.5}}));

  // Undo and Redo with the run in front: the run's contact only.
  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_EQ(EventsOf(run_right), TimedEvents());
  EXPECT_EQ(EventsOf(walk_right), (TimedEvents{{"FC1", 1.0}}));
  Command(VValdrinViewerDoc::kCommandRedo);
  EXPECT_EQ(EventsOf(run_right), (TimedEvents{{"FC1", 1.5}}));

  // The walk in front: its contact dragged, taken back and dragged again; the run's stays.
  BringToFront(*walk);
  DragEvent(*walk_right, "FC1", 40);
  const TimedEvents dragged = EventsOf(walk_right);
  ASSERT_EQ(dragged.size(), 1u);
  ASSERT_GT(dragged[0].second, 1.0);
  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_EQ(EventsOf(walk_right), (TimedEvents{{"FC1", 1.0}}));
  EXPECT_EQ(EventsOf(run_right), (TimedEvents{{"FC1", 1.5}}));
  Command(VValdrinViewerDoc::kCommandRedo);
  EXPECT_EQ(EventsOf(walk_right), dragged);
  // Removed from its marker's menu and brought back.
  RemoveEvent(*walk_right, "FC1");
  EXPECT_EQ(EventsOf(walk_right), TimedEvents());
  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_EQ(EventsOf(walk_right), dragged);
  EXPECT_EQ(EventsOf(run_right), (TimedEvents{{"FC1", 1.5}}));

  ExitSavingEach({"Walk", "Run"});
  for (const auto& [folder, events] :
       {std::pair<std::string, TimedEvents>{walk_folder, dragged}, {run_folder, {{"FC1", 1.5}}}}) {
    SCOPED_TRACE(folder);
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    ASSERT_NE(ActiveReport(), nullptr);
    EXPECT_EQ(EventsOf(RightOf(ActiveReport())), events);
    StopProgram();
  }
}

}  // namespace
