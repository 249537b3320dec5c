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
    TakeKeyboard(*view);
    EXPECT_TRUE(Choose(plat::fw::cmd::kFileSave));
    EXPECT_EQ(report_->GetModified(), 0);
    return view;
  }

  void Exit() { Choose(plat::fw::cmd::kAppExit); }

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
  Click(*view, {5, 5}, 0);
  EXPECT_EQ(report_->GetModified(), 0);

  const CS3dCameraState before = view->GetCamera(0)->GetState();
  Input().drag(view->handle(), {100, 100}, {140, 100});
  EXPECT_FALSE(SameState(view->GetCamera(0)->GetState(), before));
  ExpectExitAsksAndCancelKeeps();
}

}  // namespace
}  // namespace workspace_testing
