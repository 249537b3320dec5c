// A saved report whose workspace pane is changed (a command of the pane, the camera dragged) asks
// "Save changes to ...?" at File > Exit, and Cancel keeps it open; a plain click that only
// selects changes nothing the report stores, and Exit asks nothing. So do the pane's commands
// that change the report's data rather than the pane (a marker's mass, a virtual point's
// percentage, trajectories recentred on a marker), and synchronising two trials, which the
// subjects of trials with gait events offer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VEventContext.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/ImportThroughMenu.h"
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

// Two walks whose subjects have gait events, a marker of each picked: "Synchronise" changes the
// pairing the report's clock keeps in its layout, which a save must write.
TEST_F(WorkspaceModifiedTest, SynchronisingTrialsIsAChange) {
  report_ = NewReport("Pair");
  ASSERT_NE(report_, nullptr);
  std::vector<VTreeNode*> trials;
  for (const char* name : {"First", "Second"}) {
    const std::string file = home().path() + "/" + name + ".c3d";
    std::filesystem::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), file);
    // The walk names its model's marker set beside it, which does not come with it.
    trials.push_back(shell::testing::ImportTrialLackingFilesThroughMenu(
        Input(), prompts(), app_->GetMainFrame()->handle(), file, std::source_location::current()));
    ASSERT_NE(trials.back(), nullptr) << name;
  }
  std::vector<VData*> shown_data;
  VViewWorkspace* view = nullptr;
  for (size_t i = 0; i < trials.size(); ++i) {
    VTreeNode* markers = FindFolderOfType(trials[i], element_type::kTrajectories);
    ASSERT_NE(markers, nullptr);
    ASSERT_GT(markers->GetDataCount(), 1);
    shown_data.push_back(markers->GetData(static_cast<int32_t>(i)));
    view = ShowObject(*report_, shown_data.back());
    ASSERT_NE(view, nullptr);
  }
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_EQ(shown.size(), 2u);
  for (VVisualS3dMarker* marker : shown) ASSERT_NE(marker->GetEventContext(), nullptr);
  TakeKeyboard(*view);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report_->GetModified(), 0);

  ClickVisual(*view, *shown[0], false);
  ClickVisual(*view, *shown[1], true);
  ASSERT_EQ(view->GetSelection().size(), 2u);
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  Command(*view, ids::kWorkspaceSynchronise);
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(report_->GetTimeManager()->GetSyncPairs().size(), 1u);
  EXPECT_NE(report_->GetModified(), 0);
  ExpectExitAsksAndCancelKeeps();
}

}  // namespace
}  // namespace workspace_testing
