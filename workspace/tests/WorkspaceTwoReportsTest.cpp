// Two reports open at once, each showing the same walk in a workspace pane at a time of its own:
// what a person does in the pane of one report (shows more objects, makes a stick between two
// markers) draws that report's objects at that report's time, never at the time the other
// report's clock was last set to, and leaves the other's pane alone; a report opened again while
// the other is in front shows its own trial's markers, not the other's of the same names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "shell/testing/MenuChoice.h"
#include "units/VUnit.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

bool SamePoint(const C3Vector& p, const C3Vector& q) {
  return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < 1e-9;
}

class WorkspaceTwoReportsTest : public WorkspaceReportFixture {
 protected:
  // The report brought in front through its entry of the Window menu.
  void BringToFront(VValdrinViewerDoc& report) {
    const uint32_t entry = shell::testing::WindowMenuEntry(
        Input(), prompts(), app_->GetMainFrame()->handle(), report.title());
    ASSERT_NE(entry, 0u);
    ASSERT_TRUE(Choose(entry));
    ASSERT_EQ(ActiveReport(), &report);
  }

  // The report's clock stopped and set to the time of the first frame at or after `t` of the
  // walk's markers; that frame.
  static int32_t SetFrameTime(VValdrinViewerDoc& report, VTreeNode& markers, double t) {
    const VUnit* frames = markers.GetData(0)->GetTimeUnit();
    if (frames == nullptr) return -1;
    const auto frame =
        static_cast<int32_t>(std::ceil((t - frames->GetOffset()) * frames->GetScale()));
    VValdrinTimeManager* clock = report.GetTimeManager();
    clock->Stop();
    EXPECT_TRUE(clock->SetTime(VDouble(frame / frames->GetScale() + frames->GetOffset(),
                                       clock->GetStartTime().GetUnit())));
    plat::ui::pump_pending();
    return frame;
  }

  // The markers of the pane that are not drawn at the frame, or drawn elsewhere than their data
  // puts them at the frame, by name.
  static std::vector<std::string> MarkersOffFrame(VViewWorkspace& view, int32_t frame) {
    std::vector<VVisualS3dMarker*> markers;
    CollectVisuals(view.GetRoot(), markers);
    std::vector<std::string> off;
    for (VVisualS3dMarker* marker : markers) {
      C3Vector drawn;
      const VType& value = marker->GetData()->GetValueAt(frame);
      if (!value.IsSet()) continue;
      const C3Vector wanted = VVector(value).GetVector();
      if (marker->GetFrame() != frame || !marker->GetDrawnPosition(drawn) ||
          std::fabs(drawn.x - wanted.x) + std::fabs(drawn.y - wanted.y) +
                  std::fabs(drawn.z - wanted.z) >
              1e-9)
        off.push_back(marker->GetName());
    }
    return off;
  }
};

TEST_F(WorkspaceTwoReportsTest, EachReportsPaneDrawsItsObjectsAtItsOwnTime) {
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  VTreeNode* walk_trial = ImportTrial();
  ASSERT_NE(walk_trial, nullptr);
  VTreeNode* walk_markers = FindFolderOfType(walk_trial, element_type::kTrajectories);
  VViewWorkspace* walk_view = ShowObjects(*walk, walk_markers);
  ASSERT_NE(walk_view, nullptr);
  const int32_t walk_frame = SetFrameTime(*walk, *walk_markers, 1.0);
  EXPECT_EQ(MarkersOffFrame(*walk_view, walk_frame), std::vector<std::string>());

  VValdrinViewerDoc* run = NewReport("Run");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run, walk);
  VTreeNode* run_trial = ImportTrial();
  ASSERT_NE(run_trial, nullptr);
  VTreeNode* run_markers = FindFolderOfType(run_trial, element_type::kTrajectories);
  VViewWorkspace* run_view = ShowObjects(*run, run_markers);
  ASSERT_NE(run_view, nullptr);
  ASSERT_NE(run_view, walk_view);
  const int32_t run_frame = SetFrameTime(*run, *run_markers, 3.5);
  ASSERT_NE(run_frame, walk_frame);
  EXPECT_EQ(MarkersOffFrame(*run_view, run_frame), std::vector<std::string>());

  // Back in the walk's report, its force plates are shown beside its markers: the markers stay
  // at the walk's time.
  BringToFront(*walk);
  ASSERT_EQ(ShowObjects(*walk, FindFolderOfType(walk_trial, element_type::kForcePlates)),
            walk_view);
  Picture(*walk_view, "two-reports-walk-plates");
  EXPECT_EQ(MarkersOffFrame(*walk_view, walk_frame), std::vector<std::string>());

  // A stick made between two picked markers of the walk joins them where they are drawn.
  std::vector<VVisualS3dMarker*> markers;
  CollectVisuals(walk_view->GetRoot(), markers);
  ASSERT_GE(markers.size(), 2u);
  walk_view->GetRoot()->DeselectAll();
  ClickVisual(*walk_view, *markers[0], false);
  ClickVisual(*walk_view, *markers[1], true);
  ASSERT_EQ(walk_view->GetSelection().size(), 2u);
  Command(*walk_view, resources::ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(walk_view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  auto* rod = dynamic_cast<VAppearenceTwoEnded*>(sticks[0]->GetAppearance());
  ASSERT_NE(rod, nullptr);
  C3Vector a, b;
  ASSERT_TRUE(markers[0]->GetDrawnPosition(a));
  ASSERT_TRUE(markers[1]->GetDrawnPosition(b));
  const C3Vector start = rod->GetStart();
  const C3Vector end = rod->GetEnd();
  const bool joins =
      (SamePoint(start, a) && SamePoint(end, b)) || (SamePoint(start, b) && SamePoint(end, a));
  EXPECT_TRUE(joins) << "the stick is drawn at another time than its markers";
  EXPECT_EQ(sticks[0]->GetFrame(), walk_frame);

  // The run's pane was not touched.
  BringToFront(*run);
  EXPECT_EQ(MarkersOffFrame(*run_view, run_frame), std::vector<std::string>());

  // The run saved and closed, the walk in front, and the run opened again: its pane shows the
  // run's own markers, not the walk's of the same names.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), walk);
  run = OpenReport(ReportsFolder() + "/Run");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run, walk);
  run_view = FindWorkspace(*run);
  ASSERT_NE(run_view, nullptr);
  std::vector<VVisualS3d*> shown;
  CollectVisuals(run_view->GetRoot(), shown);
  size_t with_data = 0;
  for (VVisualS3d* visual : shown) {
    if (visual->GetData() == nullptr) continue;
    ++with_data;
    EXPECT_EQ(visual->GetData()->GetDataSource(), run) << visual->GetName();
  }
  EXPECT_GT(with_data, 5u);
  EXPECT_EQ(MarkersOffFrame(*walk_view, walk_frame), std::vector<std::string>());
}

}  // namespace
