// A saved report whose workspace pane is changed (a command of the pane, the camera dragged) asks
// "Save changes to ...?" at File > Exit, and Cancel keeps it open; a plain click that only
// selects changes nothing the report stores, and Exit asks nothing.

#include <gtest/gtest.h>

#include <string>

#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace workspace_testing {
namespace {

class WorkspaceModifiedTest : public WorkspacePickFixture {
 protected:
  // The workspace pane of the sample's markers in the saved report, the frame's active view.
  VViewWorkspace* ShowSavedTrial() {
    VViewWorkspace* view = ShowTrial();
    if (view == nullptr) return nullptr;
    report_->GetFrame()->set_active_view(view);
    EXPECT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileSave));
    EXPECT_EQ(report_->GetModified(), 0);
    return view;
  }

  void Exit() {
    app_->GetMainFrame()->execute_command(plat::fw::cmd::kAppExit);
    plat::ui::pump_pending();
  }

  void ExpectExitAsksAndCancelKeeps() {
    prompts()
        .expect_message_box(plat::fw::kIdAskToSave)
        .with_text(report_->GetReportFolder())
        .answer(plat::prompt::kAnswerCancel);
    Exit();
    // Without the question the program has ended and the report is gone.
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(app_->GetMainFrame()->has_window());
    EXPECT_NE(report_->GetModified(), 0);
  }
};

TEST_F(WorkspaceModifiedTest, TheFloorToggledIsAChange) {
  VViewWorkspace* view = ShowSavedTrial();
  ASSERT_NE(view, nullptr);
  const bool shown = view->IsFloorShown();
  Command(*view, VViewWorkspace::kCommandToggleFloor);
  EXPECT_NE(view->IsFloorShown(), shown);
  ExpectExitAsksAndCancelKeeps();
}

TEST_F(WorkspaceModifiedTest, TheCameraDraggedIsAChangeAndAPlainClickIsNot) {
  VViewWorkspace* view = ShowSavedTrial();
  ASSERT_NE(view, nullptr);
  plat::ui::send_message(view->handle(), msg::kLButtonDown, plat::ui::mk::kLButton, Point(5, 5));
  plat::ui::send_message(view->handle(), msg::kLButtonUp, 0, Point(5, 5));
  EXPECT_EQ(report_->GetModified(), 0);

  const CS3dCameraState before = view->GetCamera(0)->GetState();
  plat::ui::send_message(view->handle(), msg::kLButtonDown, plat::ui::mk::kLButton,
                         Point(100, 100));
  plat::ui::send_message(view->handle(), msg::kMouseMove, plat::ui::mk::kLButton, Point(140, 100));
  plat::ui::send_message(view->handle(), msg::kLButtonUp, 0, Point(140, 100));
  EXPECT_FALSE(SameState(view->GetCamera(0)->GetState(), before));
  ExpectExitAsksAndCancelKeeps();
}

}  // namespace
}  // namespace workspace_testing
