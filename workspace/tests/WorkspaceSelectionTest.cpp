// The workspace's ordered selection in the running authoring program: markers of an imported
// C3D trial picked one after another with the mouse, and the measuring and construction commands
// of the context menu working on them in that order: distances and angles in the report's graph
// pane, sticks and a virtual point in the workspace, the point's data in the trial's tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "derived/VDataFunctionCalcAngle.h"
#include "derived/VDataFunctionDifference.h"
#include "derived/VDataFunctionGetComponent.h"
#include "derived/VDataFunctionMagnitude.h"
#include "drawing/VVisualGraphTrace.h"
#include "graphview/VViewGraph.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/MenuChoice.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;

class WorkspaceSelectionTest : public WorkspacePickFixture {};

TEST_F(WorkspaceSelectionTest, PickedMarkersGiveDistancesAnglesSticksAndAVirtualPointInPickOrder) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> picked = PickMarkers(*view, 4);
  ASSERT_EQ(picked.size(), 4u);
  for (VVisualS3dMarker* marker : picked) EXPECT_EQ(marker->GetSelected(), 1);

  // Ctrl-clicking a picked marker takes it out, the others keeping their order; Ctrl-clicking
  // it again puts it at the end.
  const std::vector<VVisualS3d*> first(view->GetSelection());
  Click(*view, where_[first[1]], plat::ui::mk::kControl);
  EXPECT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{first[0], first[2], first[3]}));
  EXPECT_EQ(first[1]->GetSelected(), 0);
  Click(*view, where_[first[1]], plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection().size(), 4u);
  EXPECT_EQ(view->GetSelection().back(), first[1]);
  std::vector<VVisualS3dMarker*> m;
  for (VVisualS3d* visual : view->GetSelection())
    m.push_back(dynamic_cast<VVisualS3dMarker*>(visual));

  // "Distance Between": A-B, B-C, C-D, each in the graph pane as the first marker's trace
  // measured against the second.
  Choose(*view, ids::kWorkspaceDistanceBetween);
  std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(traces[i]->GetData(), m[i]->GetData());
    EXPECT_NE(dynamic_cast<VDataFunctionDifference*>(traces[i]->GetFunction()), nullptr);
  }

  // "Angle Between": A-B-C on B and B-C-D on C.
  Choose(*view, ids::kWorkspaceAngleBetween);
  traces = GraphTraces();
  ASSERT_EQ(traces.size(), 5u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(traces[3 + i]->GetData(), m[1 + i]->GetData());
    EXPECT_NE(dynamic_cast<VDataFunctionCalcAngle*>(traces[3 + i]->GetFunction()), nullptr);
  }

  // "Create Stick": one stick per consecutive pair, beside the markers, in the scene.
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sticks[i]->GetEndA(), m[i]->GetData());
    EXPECT_EQ(sticks[i]->GetEndB(), m[i + 1]->GetData());
    EXPECT_EQ(sticks[i]->GetName(), m[i]->GetName() + " - " + m[i + 1]->GetName());
    EXPECT_NE(sticks[i]->GetAppearance(), nullptr);
  }

  // "Create Virtual Point": four markers make a dual percent marker A%B+C%D in the trial's
  // marker folder, shown as a new marker in the workspace.
  const std::string name =
      m[0]->GetName() + "%" + m[1]->GetName() + "+" + m[2]->GetName() + "%" + m[3]->GetName();
  Choose(*view, ids::kWorkspaceCreateVirtualPoint, [&] {
    prompts()
        .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
        .drive([&](plat::dlg::DialogDriver& dialog) {
          EXPECT_EQ(dialog.text(VDlgVirtualMarkerSettings::kNameControl), name);
          EXPECT_EQ(dialog.text(VDlgVirtualMarkerSettings::kPrimaryControl), "30");
          ASSERT_TRUE(dialog.set_text(VDlgVirtualMarkerSettings::kPrimaryControl, "25"));
          ASSERT_TRUE(dialog.set_text(VDlgVirtualMarkerSettings::kSecondaryControl, "50"));
          ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
        })
        .answer(plat::dlg::kIdOk);
  });
  auto* point = dynamic_cast<VDataDualPercentMarker*>(markers_->FindData(name, false, false));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetPercentage(), 250);
  EXPECT_EQ(point->GetSecondPercentage(), 500);
  EXPECT_EQ(point->GetSourceA(), m[0]->GetData());
  EXPECT_EQ(point->GetSourceB(), m[1]->GetData());
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  auto it = std::find_if(shown.begin(), shown.end(),
                         [&](VVisualS3dMarker* marker) { return marker->GetData() == point; });
  ASSERT_NE(it, shown.end());
  EXPECT_EQ((*it)->GetName(), name);
  EXPECT_EQ((*it)->GetColour(), 0x0080FFu);
  EXPECT_TRUE((*it)->IsPlaced());

  // A plain click on nothing empties the selection.
  Click(*view, {1, 1}, 0);
  EXPECT_TRUE(view->GetSelection().empty());
}

TEST_F(WorkspaceSelectionTest, ThreePickedMarkersMakeAPlaneThroughThemInPickOrder) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 3);
  ASSERT_EQ(m.size(), 3u);
  Choose(*view, ids::kWorkspaceCreatePlane);
  std::vector<VVisualS3dTriad*> planes;
  CollectVisuals(view->GetRoot(), planes);
  ASSERT_EQ(planes.size(), 1u);
  VVisualS3dTriad* plane = planes[0];
  EXPECT_EQ(plane->GetData(), m[0]->GetData());
  EXPECT_EQ(plane->GetSecond(), m[1]->GetData());
  EXPECT_EQ(plane->GetThird(), m[2]->GetData());
  EXPECT_DOUBLE_EQ(plane->GetWidth(), 0.02);
  EXPECT_EQ(plane->GetColour(), m[0]->GetColour());
  // It stands beside the markers in their subject, in the scene, posed at the current time.
  EXPECT_EQ(plane->GetSubject(), m[0]->GetSubject());
  EXPECT_NE(plane->GetAppearance(), nullptr);
  EXPECT_TRUE(plane->IsPlaced());
}

// Two sticks picked on the picture: "Show Angles" plots the angle between them on the first
// stick's start marker, "Projected Angles" its three projections.
TEST_F(WorkspaceSelectionTest, TwoPickedSticksGiveTheAngleBetweenThemAndItsProjections) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 4);
  ASSERT_EQ(m.size(), 4u);
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 3u);
  Picture(*view, "workspace-sticks");
  // Ctrl-clicks along the line between two picked markers until the stick there is picked.
  auto pick_between = [&](VVisualS3d* a, VVisualS3d* b, VVisualS3d* stick) {
    for (int32_t step = 2; step <= 8; ++step) {
      const plat::Point at{where_[a].x + (where_[b].x - where_[a].x) * step / 10,
                           where_[a].y + (where_[b].y - where_[a].y) * step / 10};
      Click(*view, at, plat::ui::mk::kControl);
      const std::vector<VVisualS3d*>& now = view->GetSelection();
      if (std::find(now.begin(), now.end(), stick) != now.end()) return;
      // Something else was picked: Ctrl-click it away again.
      if (!now.empty() && now.back() != stick) Click(*view, at, plat::ui::mk::kControl);
    }
  };
  Click(*view, {1, 1}, 0);
  ASSERT_TRUE(view->GetSelection().empty());
  for (size_t i = 0; i < 3 && view->GetSelection().size() < 2; ++i)
    pick_between(m[i], m[i + 1], sticks[i]);
  ASSERT_EQ(view->GetSelection().size(), 2u) << "two of the sticks are picked on the picture";
  auto* first = dynamic_cast<VVisualS3dStick*>(view->GetSelection()[0]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(dynamic_cast<VVisualS3dStick*>(view->GetSelection()[1]), nullptr);

  Choose(*view, ids::kWorkspaceShowAngles);
  std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->GetData(), first->GetEndA());
  EXPECT_NE(dynamic_cast<VDataFunctionCalcAngle*>(traces[0]->GetFunction()), nullptr);

  Choose(*view, ids::kWorkspaceStickProjectedAngles);
  traces = GraphTraces();
  ASSERT_EQ(traces.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(traces[i]->GetData(), first->GetEndA());
    EXPECT_NE(dynamic_cast<VDataFunctionCalcAngle*>(traces[i]->GetFunction()), nullptr);
  }
}

}  // namespace

namespace {

class WorkspaceMeasurementTest : public WorkspacePickFixture {};

TEST_F(WorkspaceMeasurementTest, APickedMarkersDistanceFromOriginAndComponentsGoToTheGraphPane) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 1);
  ASSERT_EQ(m.size(), 1u);

  // "Distance from Origin" and "Show Components" of the marker: one trace and three.
  Choose(*view, ids::kWorkspaceDistanceFromOrigin);
  Choose(*view, ids::kWorkspaceShowComponents);
  std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_NE(dynamic_cast<VDataFunctionMagnitude*>(traces[0]->GetFunction()), nullptr);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(traces[i]->GetData(), m[0]->GetData());
    EXPECT_NE(dynamic_cast<VDataFunctionGetComponent*>(traces[i]->GetFunction()), nullptr);
  }
}

}  // namespace

namespace {

using WorkspaceViewMenuTest = WorkspacePickFixture;

TEST_F(WorkspaceViewMenuTest, AFocusedWorkspaceShowsItsViewMenuWhoseCommandsReachIt) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  TakeKeyboard(*view);
  VMainFrame* main = app_->GetMainFrame();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetViewMenuIndex(), VViewWorkspace::kViewMenuIndex);
  // The bar's pop-up holds the view's commands as it drops, which the view answers: Detach
  // Camera is greyed while no visual carries the camera.
  const plat::menu::MenuSnapshot shown = shell::testing::ShowMenuBarMenu(
      Input(), prompts(), main->handle(), VViewWorkspace::kCommandDetachCamera);
  for (uint32_t id : {VViewWorkspace::kCommandPerspective, ids::kWorkspaceOverlayMode,
                      VViewWorkspace::kCommandCopy, VViewWorkspace::kCommandCreateViewpointLink,
                      VViewWorkspace::kCommandLinkReplacesViewpoint}) {
    EXPECT_TRUE(shown.can_choose(id)) << id << "\n" << shown.to_string();
  }
  ASSERT_NE(shown.find(VViewWorkspace::kCommandDetachCamera), nullptr);
  EXPECT_FALSE(shown.can_choose(VViewWorkspace::kCommandDetachCamera));
  ASSERT_TRUE(view->IsPerspective());
  CommandFromMenuBar(*view, VViewWorkspace::kCommandPerspective);
  EXPECT_FALSE(view->IsPerspective());
  CommandFromMenuBar(*view, ids::kWorkspaceOverlayMode);
  EXPECT_TRUE(view->IsOverlayMode());
}

}  // namespace
