// One report, one nomination: a trial with force plates whose context's cycles the person
// nominated in the authoring program is saved; the authoring program and the viewer then open
// it and both hold the nominations as saved, and their time bars draw the context alike (a
// kinetic cycle filled, the others framed, every event marked, the cycles named).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewTimebar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnitManager.h"
#include "viewer/VValdrinViewerApp.h"
#include "views/VValdrinTimeManager.h"

namespace cycle_nomination_test {
namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

class CycleNominationTest : public shell::test::BothProgramsFixture {
 protected:
  VValdrinViewerDoc* OpenReport(const std::string& folder) {
    if (!fs::exists(folder)) {
      VValdrinViewerDoc empty;
      EXPECT_TRUE(empty.OnSaveDocument(folder));
      RemoveOpenReportFolder(folder);
    }
    if (app_->open_document_file(folder) == nullptr) return nullptr;
    ui::pump_pending();
    return ActiveReport();
  }

  // What the time bar shows over the trial's span, 2 to 9 s: its picture and the number of
  // event markers of its upper bar.
  struct TimeBar {
    std::shared_ptr<plat::gfx::Bitmap> picture;
    int32_t markers = 0;
  };
  TimeBar TimeBarOf() {
    ActiveReport()->GetTimeManager()->AddTimeAllocation(
        VRange(2.0, 9.0, VUnitManager::Instance().FindUnit("s")), this);
    ui::pump_pending();
    VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
    VViewTimebar* view = bar->GetTimebarView();
    for (plat::Handle w = view->handle(); w != plat::kNullHandle; w = ui::parent_of(w))
      ui::show_window(w, ui::sw::kShow);
    ui::invalidate_rect(view->handle(), nullptr, false);
    ui::update_window(view->handle());
    TimeBar shown;
    shown.picture = ui::compose_window(view->handle());
    shown.markers = bar->GetEventBar(true)->GetChildCount();
    if (const char* keep = std::getenv("KORVATH_PICTURES"); keep) {
      static int count = 0;
      plat::gfx::write_png(*shown.picture,
                           std::string(keep) + "/timebar-" + std::to_string(++count) + ".png");
    }
    return shown;
  }
  // A "Right" context in the trial's events with three cycles: foot contacts at 2.7, 5.4, 7.6
  // and 8.4 s, foot offs at 4.9, 7.3 and 8.0 s.
  static VRef<VEventContext> AddRightCycles(VTreeNode* trial) {
    VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
    trial->AddChild(events.get(), true);
    VRef<VEventContext> right = MakeRef<VEventContext>("Right");
    events->AddChild(right.get(), true);
    int32_t n = 0;
    for (const auto& [kind, time] :
         std::vector<std::pair<uint32_t, double>>{{VDataEventInstant::kFootContact, 2.7},
                                                  {VDataEventInstant::kFootOff, 4.9},
                                                  {VDataEventInstant::kFootContact, 5.4},
                                                  {VDataEventInstant::kFootOff, 7.3},
                                                  {VDataEventInstant::kFootContact, 7.6},
                                                  {VDataEventInstant::kFootOff, 8.0},
                                                  {VDataEventInstant::kFootContact, 8.4}}) {
      VRef<VDataEventInstant> event =
          MakeRef<VDataEventInstant>("Event " + std::to_string(++n), kind, time);
      right->AddData(event.get());
    }
    return right;
  }
  static int64_t DifferingPixels(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int64_t differing = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
      for (int32_t x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
  }
};

TEST_F(CycleNominationTest, BothProgramsHoldAndDrawTheNominationsTheReportSaved) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  // The sample's plates are stepped on from 2.715 to 4.98 s and from 5.39 to 7.33 s.
  VRef<VEventContext> right = AddRightCycles(trial);
  ASSERT_EQ(right->GetCycleCount(), 3);
  // The plates nominate the first two cycles; the third stance has none.
  EXPECT_EQ(right->GetExcludedMask() & 0b111, 0b100u);
  app_->GetMainFrame()->GetTimeDialogBar()->ShowEventContext(*right);
  // The person takes the second cycle out of the kinetic ones ("Nominate (Kinetics)").
  right->ToggleCycleMask(1, VEventContext::kExcludedMask, false);
  const uint32_t hidden = right->GetHiddenMask();
  const uint32_t excluded = right->GetExcludedMask();
  EXPECT_EQ(excluded & 0b111, 0b110u);
  const TimeBar saved = TimeBarOf();
  ASSERT_EQ(saved.markers, 7) << "every event is marked";
  right = nullptr;
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  for (const std::string program : {"korvath", "valdrinviewer"}) {
    SCOPED_TRACE(program);
    if (program == "korvath") {
      StartAuthoring();
      ASSERT_NE(OpenReport(folder), nullptr);
    } else {
      StartViewer(folder);
      ASSERT_NE(ActiveReport(), nullptr);
    }
    auto* context =
        dynamic_cast<VEventContext*>(ActiveReport()->GetRoot()->FindNode("Right", true));
    ASSERT_NE(context, nullptr);
    const TimeBar shown = TimeBarOf();
    EXPECT_EQ(context->GetCycleCount(), 3);
    EXPECT_EQ(context->GetHiddenMask(), hidden);
    EXPECT_EQ(context->GetExcludedMask(), excluded);
    EXPECT_TRUE(context->IsCycleIncluded(0, VEventContext::kExcludedMask));
    EXPECT_FALSE(context->IsCycleIncluded(1, VEventContext::kExcludedMask));
    EXPECT_EQ(shown.markers, saved.markers);
    EXPECT_EQ(DifferingPixels(*shown.picture, *saved.picture), 0)
        << "the time bar draws other cycles than the authoring program did";
    StopProgram();
    RemoveOpenReportFolder(folder);
  }
}

// A cycle whose stance no force plate saw cannot be nominated for kinetics: its menu on the time
// bar's lane greys "Nominate (Kinetics)" (a choice would leave it unticked without a word); the
// cycles the plates saw offer it, to take them out and back in.
TEST_F(CycleNominationTest, TheLaneGreysKineticNominationOfACycleNoPlateSaw) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  // The plates are stepped on in the first two stances; the third has none.
  VRef<VEventContext> right = AddRightCycles(trial);
  ASSERT_EQ(right->GetCycleCount(), 3);
  app_->GetMainFrame()->GetTimeDialogBar()->ShowEventContext(*right);

  struct Case {
    double from, to;  // the time bar's span, the cycle in its middle
    bool nominated;
    bool offered;
  };
  const Case cases[] = {{5.5, 7.3, true, true}, {7.5, 8.5, false, false}};
  // The person's clicks, each its own (the lane's middle stands at one place for both spans).
  plat::testkit::DesktopInput input(
      clock(), [this](ui::Message& m) { return app_->pre_translate_message(m); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
    // The span alone makes the clock's range: the lane's own time (the whole trial) is let go.
    ActiveReport()->GetTimeManager()->RemoveTimeAllocations(bar->GetEventBar(true));
    ActiveReport()->GetTimeManager()->RemoveTimeAllocations(this);
    ActiveReport()->GetTimeManager()->AddTimeAllocation(
        VRange(c.from, c.to, VUnitManager::Instance().FindUnit("s")), this);
    VViewTimebar* view = bar->GetTimebarView();
    for (plat::Handle w = view->handle(); w != plat::kNullHandle; w = ui::parent_of(w))
      ui::show_window(w, ui::sw::kShow);
    ui::invalidate_rect(view->handle(), nullptr, false);
    ui::update_window(view->handle());
    ui::pump_pending();
    const plat::Rect lane = bar->GetEventBar(true)->GetLastDrawn();
    ASSERT_FALSE(lane.is_empty());
    // A right click in the lane's middle, as the desktop delivers it; the menu is closed.
    prompts().expect_popup_menu().with_item(VVisualBar::kCommandNominateKinetics);
    input.click(view->handle(),
                plat::Point{(lane.left + lane.right) / 2, (lane.top + lane.bottom) / 2},
                ui::MouseButton::Right);
    ASSERT_FALSE(prompts().transcript().empty());
    const auto* menu = prompts().transcript().back().popup_menu();
    ASSERT_NE(menu, nullptr);
    const auto* item = menu->menu.find(VVisualBar::kCommandNominateKinetics);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->is_checked(), c.nominated);
    EXPECT_EQ(menu->menu.can_choose(VVisualBar::kCommandNominateKinetics), c.offered);
  }
}

}  // namespace
}  // namespace cycle_nomination_test
