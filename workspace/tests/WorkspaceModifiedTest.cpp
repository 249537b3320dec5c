// A saved report whose workspace pane is changed (a command of the pane, the camera dragged) asks
// "Save changes to ...?" at File > Exit, and Cancel keeps it open; a plain click that only
// selects changes nothing the report stores, and Exit asks nothing. So do the pane's commands
// that change the report's data rather than the pane (a marker's mass, a virtual point's
// percentage, trajectories recentred on a marker).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace workspace_testing {
namespace {

namespace ids = resources::ids;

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

TEST_F(WorkspaceModifiedTest, DataChangedThroughThePanesMenusIsAChange) {
  VViewWorkspace* view = ShowSavedTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);
  auto* first = dynamic_cast<VDataTimeVectors*>(m[0]->GetData());
  ASSERT_NE(first, nullptr);
  auto answer_value = [&](const std::string& text) {
    prompts()
        .expect_dialog(152)
        .set_field(std::to_string(ids::kEnterTextEditControl), text)
        .answer(plat::prompt::kDialogOk);
  };
  // Both markers weighed, and a virtual point made between them, then saved.
  answer_value("0.5");
  Command(*view, ids::kWorkspaceSetMass);
  std::vector<VVisualS3dMarker*> before;
  CollectVisuals(view->GetRoot(), before);
  prompts().expect_dialog(VDlgVirtualMarkerSettings::kTemplateId).answer(plat::dlg::kIdOk);
  Command(*view, ids::kWorkspaceCreateVirtualPoint);
  std::vector<VVisualS3dMarker*> after;
  CollectVisuals(view->GetRoot(), after);
  VVisualS3dMarker* point = nullptr;
  for (VVisualS3dMarker* marker : after) {
    if (std::find(before.begin(), before.end(), marker) == before.end()) point = marker;
  }
  ASSERT_NE(point, nullptr);
  auto* percent = dynamic_cast<VDataPercentMarker*>(point->GetData());
  ASSERT_NE(percent, nullptr);

  struct Change {
    const char* name;
    std::function<void()> make;
    std::function<bool()> made;
  };
  const Change changes[] = {
      {"a marker's mass",
       [&] {
         ClickVisual(*view, *m[0], false);
         answer_value("2");
         Command(*view, ids::kWorkspaceSetMass);
       },
       [&] { return first->GetMass().IsSet() && first->GetMass().GetValue() == 2.0; }},
      {"a virtual point's percentage",
       [&] {
         ClickVisual(*view, *point, false);
         prompts()
             .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
             .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "25")
             .answer(plat::prompt::kDialogOk);
         Command(*view, ids::kWorkspaceSetPercent);
       },
       [&] { return percent->GetPercentage() == 250; }},
      {"the trajectories recentred on a marker",
       [&] {
         ClickVisual(*view, *m[1], false);
         prompts().expect_message_box(ids::kDataConfirmRecentre).answer(plat::prompt::kAnswerYes);
         Command(*view, VVisualS3d::kCommandRecenter);
       },
       [&] {
         const VType& centre = m[1]->GetData()->GetValueAt(m[1]->GetFrame());
         return centre.IsSet() && centre.AsVVector().GetVector().Length() == 0.0;
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    TakeKeyboard(*view);
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
    ASSERT_EQ(report_->GetModified(), 0);
    change.make();
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(change.made());
    EXPECT_NE(report_->GetModified(), 0);
  }
  ExpectExitAsksAndCancelKeeps();
}

}  // namespace
}  // namespace workspace_testing
