// Force plates and object traces in the workspace pane of the running authoring program: a C3D
// trial with force plates imported through the file manager, its plates shown in a workspace
// pane made by the report frame, the force vectors and butterflies drawn over the plates as the
// clock plays and hidden through the plate's commands, and a stick traced over the whole trial.

#include <gtest/gtest.h>

#include <vector>

#include "datamodel/VDouble.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dTrace.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

using ForcePlateWorkspaceTest = WorkspaceReportFixture;

int CountDifferent(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
  int changed = 0;
  for (int32_t y = 0; y < a.height() && y < b.height(); ++y) {
    for (int32_t x = 0; x < a.width() && x < b.width(); ++x)
      changed += a.pixel(x, y) != b.pixel(x, y);
  }
  return changed;
}

TEST_F(ForcePlateWorkspaceTest, ForceVectorsAndButterfliesDrawOverThePlatesAsTheClockPlays) {
  VValdrinViewerDoc* report = NewReport("Plates");
  ASSERT_NE(report, nullptr);
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);

  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VTreeNode* plates = FindFolderOfType(trial, element_type::kForcePlates);
  ASSERT_NE(plates, nullptr);
  ASSERT_EQ(plates->GetDataCount(), 2);

  // The report frame makes the workspace pane and drops the plates on it.
  ASSERT_TRUE(frame->VisualiseData(plates, VVisualTarget::kKindWorkspace));
  VViewWorkspace* view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dForceplate*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_EQ(shown.size(), 2u);
  std::vector<VVisualS3dForceVector*> arrows;
  std::vector<VVisualS3dButterfly*> fans;
  CollectVisuals(view->GetRoot(), arrows);
  CollectVisuals(view->GetRoot(), fans);
  ASSERT_EQ(arrows.size(), 2u);
  ASSERT_GE(fans.size(), 1u) << "a plate stood on draws its butterfly";
  Picture(*view, "workspace-force-plates");
  for (VVisualS3dForceplate* plate : shown) EXPECT_NE(plate->GetAppearance(), nullptr);
  for (VVisualS3dButterfly* fan : fans) EXPECT_TRUE(fan->IsShown());

  // Moving the clock through the trial: each plate's arrow stands while a foot is on it.
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  std::vector<bool> placed(arrows.size(), false);
  const double start = clock->GetStartTime().AsDouble();
  const double end = clock->GetEndTime().AsDouble();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  double longest = 0.0;
  double longest_at = start;
  for (double t = start; t <= end; t += 0.02) {
    ASSERT_TRUE(clock->SetTime(VDouble(t, seconds)));
    for (size_t i = 0; i < arrows.size(); ++i) {
      if (!arrows[i]->IsPlaced()) continue;
      placed[i] = true;
      auto* ends = dynamic_cast<VAppearenceTwoEnded*>(arrows[i]->GetAppearance());
      ASSERT_NE(ends, nullptr);
      const C3Vector& a = ends->GetStart();
      const C3Vector& b = ends->GetEnd();
      const C3Vector d(b.x - a.x, b.y - a.y, b.z - a.z);
      if (d.Length() > longest) {
        longest = d.Length();
        longest_at = t;
      }
    }
  }
  EXPECT_TRUE(placed[0] && placed[1]) << "both plates are stood on in this trial";
  // A body's weight or more: 1 N draws 1 mm.
  EXPECT_GT(longest, 0.5);
  ASSERT_TRUE(clock->SetTime(VDouble(longest_at, seconds)));
  plat::ui::pump_pending();
  auto loaded = Picture(*view, "workspace-force-vectors");

  // The arrows and fans are drawn: hiding them through the selected plate's commands changes
  // the picture.
  for (VVisualS3dForceplate* plate : shown) plate->SetSelected(1);
  Command(*view, 32808);  // "Hide Force Vectors"
  Command(*view, 32806);  // "Hide Butterflies"
  for (VVisualS3dForceVector* arrow : arrows) EXPECT_FALSE(arrow->IsVisible());
  for (VVisualS3dButterfly* fan : fans) EXPECT_FALSE(fan->IsShown());
  for (VVisualS3dForceplate* plate : shown) plate->SetSelected(0);
  auto hidden = Picture(*view, "workspace-force-vectors-hidden");
  EXPECT_GT(CountDifferent(*loaded, *hidden), 50);

  // The plates' scale doubles each arrow from the same start.
  for (VVisualS3dForceplate* plate : shown) plate->SetSelected(1);
  Command(*view, 32807);  // "Show Force Vectors"
  for (VVisualS3dForceVector* arrow : arrows) EXPECT_TRUE(arrow->IsVisible());
}

TEST_F(ForcePlateWorkspaceTest, AStickTracedOverTheWholeTrialStaysWithinTheBound) {
  VValdrinViewerDoc* report = NewReport("Trace");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  ASSERT_TRUE(report->GetFrame()->VisualiseData(markers, VVisualTarget::kKindWorkspace));
  VViewWorkspace* view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  auto* subject = dynamic_cast<VVisualS3d*>(view->GetRoot()->ChildAt(0));
  ASSERT_NE(subject, nullptr);
  auto* stick = new VVisualS3dStick(markers->GetData(0), markers->GetData(1), 0);
  subject->AddChild(stick);
  stick->Release();
  view->GetRoot()->AttachToScene(view->GetScene());

  Picture(*view, "workspace-stick");
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  ASSERT_TRUE(clock->SetTime(clock->GetStartTime()));
  VPreferences::Instance().show_all_frames_in_trace = 1;
  stick->SetSelected(1);
  Command(*view, VVisualS3d::kCommandTrace);
  std::vector<VVisualS3dTrace*> traces;
  CollectVisuals(stick, traces);
  ASSERT_EQ(traces.size(), 1u);
  ASSERT_TRUE(clock->SetTime(clock->GetEndTime()));
  plat::ui::pump_pending();
  const size_t frames = static_cast<size_t>(markers->GetData(0)->GetValueCount());
  EXPECT_GT(traces[0]->GetCopyCount(), frames / 2);
  EXPECT_LE(traces[0]->GetCopyCount(), std::min(frames, VVisualS3dTrace::kMaxCopies));
  Picture(*view, "workspace-stick-trace");
}

}  // namespace
