// A trial imported again into the report that holds it: the file's data merges into the trial,
// the time bar's lanes keep showing the trial's sides, and the report's log ("Last Error") says
// that the trial was merged with its file again and what came back from the file that the person
// had removed. The lanes stay through a save and the report's opening in both programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "fileio/VDlgLogResult.h"
#include "graphview/VViewTimebar.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VVisualiseData.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

class ReimportMergeTest : public shell::test::BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    const std::string trials = home().path() + "/trials";
    fs::create_directories(trials);
    walk_ = trials + "/Walk01.c3d";
    fs::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), walk_);
    // The marker set the trial names, beside it.
    fs::copy_file(plat::testkit::test_data_path("model/cgm24/pyCGM2-LowerLimb_CGM24.mkr"),
                  trials + "/pyCGM2-LowerLimb_CGM24.mkr");
  }

  static VEventContext* Side(VValdrinViewerDoc* report, const std::string& name) {
    VTreeNode* trial =
        report != nullptr ? report->GetRoot()->FindNode("Walk01.c3d", true) : nullptr;
    VTreeNode* events = trial != nullptr ? trial->FindNodeOfType(element_type::kEvents) : nullptr;
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* context = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (context != nullptr && context->GetDisplayName() == name) return context;
    }
    return nullptr;
  }
  VTimeDialogBar& TimeBar() { return *app_->GetMainFrame()->GetTimeDialogBar(); }
  // The names of the contexts the two lanes show, upper first ("-" for none).
  std::pair<std::string, std::string> Lanes() {
    auto name = [this](bool upper) {
      VEventContext* context = TimeBar().GetEventBar(upper)->GetEventContext();
      return context != nullptr ? context->GetDisplayName() : std::string("-");
    };
    return {name(true), name(false)};
  }
  // The lane's markers drawn on the time bar, one per event.
  int32_t Markers(bool upper) {
    VViewTimebar* line = TimeBar().GetTimebarView();
    ShowUpwards(line->handle());
    ui::pump_pending();
    ui::update_window(line->handle());
    VVisualBar* lane = TimeBar().GetEventBar(upper);
    int32_t count = 0;
    for (int32_t i = 0; i < lane->GetChildCount(); ++i)
      count += dynamic_cast<VVisualBitmapCursor*>(lane->ChildAt(i)) != nullptr ? 1 : 0;
    return count;
  }
  // "Show Context Events" from the menu of the context's row in the data bar.
  void ShowOnALane(VEventContext* context) {
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), context));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(),
                                         VVisualiseDataTimebar::kShowContext);
  }
  // The event removed on the upper lane through the menu a right click on its marker opens.
  void RemoveOnTheUpperLane(const std::string& name, VEventContext* context) {
    auto* event = dynamic_cast<VDataEventInstant*>(context->FindData(name, false, false));
    ASSERT_NE(event, nullptr);
    Markers(true);
    VVisualBar* lane = TimeBar().GetEventBar(true);
    ASSERT_EQ(lane->GetEventContext(), context);
    VVisualBitmapCursor* marker = nullptr;
    for (int32_t i = 0; i < lane->GetChildCount() && marker == nullptr; ++i) {
      auto* cursor = dynamic_cast<VVisualBitmapCursor*>(lane->ChildAt(i));
      if (cursor != nullptr && cursor->GetValue() == event) marker = cursor;
    }
    ASSERT_NE(marker, nullptr);
    prompts().expect_popup_menu().choose(VVisualBar::kCommandRemoveEvent);
    Input().click(TimeBar().GetTimebarView()->handle(), marker->GetDrawnRect().center(),
                  ui::MouseButton::Right);
    ui::pump_pending();
    ASSERT_EQ(context->FindData(name, false, false), nullptr);
  }
  // "Last Error": the report's log as its dialog shows it.
  std::string LastError() {
    std::string shown;
    prompts().expect_dialog(VDlgLogResult::kTemplateId).drive([&](plat::dlg::DialogDriver& log) {
      shown = log.text(resources::ids::kLogText);
    });
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCommandLastError));
    return shown;
  }

  // "Update" of a trial's menu in the data bar: its file read again.
  static constexpr uint32_t kUpdate = 33200;
  std::string walk_;
};

TEST_F(ReimportMergeTest, TheLanesStayAndTheLogSaysWhatTheFileBroughtBack) {
  // File > New: the report with its text pane.
  StartAuthoring();
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  const std::string folder = home().path() + "/reports/Walk";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  ASSERT_NE(ImportTrialAt(walk_), nullptr);
  VEventContext* left = Side(report, "Left");
  VEventContext* right = Side(report, "Right");
  ASSERT_TRUE(left != nullptr && right != nullptr);
  ShowOnALane(left);
  ShowOnALane(right);
  const std::pair<std::string, std::string> sides = Lanes();
  ASSERT_TRUE(sides == std::make_pair(std::string("Left"), std::string("Right")) ||
              sides == std::make_pair(std::string("Right"), std::string("Left")));
  if (sides.first != "Left") ShowOnALane(left);
  ASSERT_EQ(TimeBar().GetEventBar(true)->GetEventContext(), left);
  const int32_t left_events = Markers(true);
  const int32_t right_events = Markers(false);
  RemoveOnTheUpperLane("Foot Off 1", left);
  ASSERT_EQ(Markers(true), left_events - 1);

  // The same file imported again: the lanes show the trial's sides, the removed event back.
  ASSERT_NE(ImportTrialAt(walk_), nullptr);
  EXPECT_EQ(Side(report, "Left"), left);
  EXPECT_EQ(TimeBar().GetEventBar(true)->GetEventContext(), left);
  EXPECT_EQ(TimeBar().GetEventBar(false)->GetEventContext(), right);
  EXPECT_EQ(Markers(true), left_events);
  EXPECT_EQ(Markers(false), right_events);
  const std::string log = LastError();
  EXPECT_NE(log.find("The trial Walk01.c3d was merged with its file " + walk_ + " again"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Events/Left/Foot Off 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("Events/Right"), std::string::npos) << log;

  // Imported once more with nothing removed: the log names nothing that came back.
  ASSERT_NE(ImportTrialAt(walk_), nullptr);
  const std::string again = LastError();
  EXPECT_NE(again.find("merged with its file"), std::string::npos) << again;
  EXPECT_EQ(again.find("came back"), std::string::npos) << again;

  // "Update" from the trial's menu in the data bar after a removal, the report's events kept:
  // nothing came back, and the lanes stay.
  RemoveOnTheUpperLane("Foot Strike 1", left);
  VTreeNode* trial = report->GetRoot()->FindNode("Walk01.c3d", true);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  prompts()
      .expect_message_box(resources::ids::kReimportEventsEdited)
      .answer(plat::prompt::kAnswerYes);
  BarCommand(kUpdate);
  EXPECT_EQ(left->FindData("Foot Strike 1", false, false), nullptr);
  EXPECT_EQ(TimeBar().GetEventBar(true)->GetEventContext(), left);
  EXPECT_EQ(TimeBar().GetEventBar(false)->GetEventContext(), right);
  EXPECT_EQ(Markers(true), left_events - 1);
  const std::string updated = LastError();
  EXPECT_NE(updated.find("merged with its file"), std::string::npos) << updated;
  EXPECT_EQ(updated.find("came back"), std::string::npos) << updated;
  // Taken back with Undo: the strike is there again for the save.
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  ASSERT_EQ(Markers(true), left_events);

  ASSERT_TRUE(report->do_file_save());
  StopProgram();
  for (bool viewer : {false, true}) {
    SCOPED_TRACE(viewer ? "viewer" : "authoring program");
    if (viewer) {
      StartViewer(folder);
    } else {
      StartAuthoring();
      ASSERT_NE(OpenReport(folder), nullptr);
    }
    ASSERT_NE(ActiveReport(), nullptr);
    EXPECT_EQ(Lanes(), std::make_pair(std::string("Left"), std::string("Right")));
    EXPECT_EQ(Markers(true), left_events);
    EXPECT_EQ(Markers(false), right_events);
    StopProgram();
  }
}

}  // namespace
