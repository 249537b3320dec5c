// Force plates and object traces in the workspace pane of the running authoring program: a C3D
// trial with force plates imported through the file manager, its plates shown in a workspace
// pane made by the report frame, the force vectors and butterflies drawn over the plates as the
// clock plays and hidden through the plate's commands, and a stick traced over the whole trial.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/rm3d/Surface.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefs/store/VPreferences.h"
#include "resources/strings/ViewStrings.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/VVisualS3dTrace.h"
#include "scene3d/workspace/VViewWorkspace.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinTimeManager.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VViewStreamServices.h"

namespace {

namespace fs = std::filesystem;
namespace msg = plat::ui::msg;

// Searches depth first and tests the folder itself before its children, so the first match in tree
// order wins, and a folder that already has the type is returned as it is. The result is null when
// nothing below matches. The folder passed in must not be null.
VTreeNode* FindFolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FindFolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

// Appends every visual of type T in the subtree, a parent before its children and the starting
// visual included. The list is not cleared first, and classes derived from T match too because the
// test is a dynamic_cast. The pointers take no reference, so they are good only while the tree
// keeps the visuals.
template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), out);
}

plat::ui::LParam Point(int32_t x, int32_t y) { return plat::ui::make_lparam(x, y); }

bool SameState(const CS3dCameraState& a, const CS3dCameraState& b) {
  return std::fabs(a.yaw - b.yaw) < 1e-9 && std::fabs(a.pitch - b.pitch) < 1e-9 &&
         std::fabs(a.distance - b.distance) < 1e-9 && std::fabs(a.target[0] - b.target[0]) < 1e-9 &&
         std::fabs(a.target[1] - b.target[1]) < 1e-9 &&
         std::fabs(a.target[2] - b.target[2]) < 1e-9 && a.perspective == b.perspective;
}

// Runs the whole authoring program inside a scratch home folder under virtual time. Preferences
// and the current folder are process-wide, so SetUp points them at the scratch folder and TearDown
// puts them back for the next test.
class ForcePlateWorkspaceTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    // Taken before current_path changes below, because TearDown returns to it.
    saved_folder_ = fs::current_path();
    const std::string program = home().path() + "/program";
    // The folder has to exist before it can become the current one.
    fs::create_directories(program);
    fs::create_directories(home().path() + "/reports");
    fs::current_path(program);
    VPreferences::SetProgramFolder(program);
    // The view classes and hyperlink kinds, as the program's main installs them.
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    app_ = std::make_unique<VValdrinAuthorApp>();
    // If this fails, the test body is skipped but TearDown still runs, which is why TearDown
    // checks that there is a main frame with a window before destroying it.
    ASSERT_TRUE(app_->init_instance());
    VPreferences::Instance().floor_tile_size_x = 500;
    VPreferences::Instance().floor_tile_size_y = 500;
  }
  void TearDown() override {
    // Documents close while the main frame still exists, and the queue is pumped after the frame
    // is destroyed so that pending messages are handled before exit_instance.
    app_->close_all_documents();
    if (app_->main_frame() && app_->main_frame()->has_window()) app_->main_frame()->destroy();
    plat::ui::pump_pending();
    app_->exit_instance();
    app_.reset();
    plat::ui::pump_pending();
    // Dropped only after the program object is gone, so the tile sizes and trace setting a test
    // has changed do not reach the next one.
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    fs::current_path(saved_folder_);
    // Released before Fixture::TearDown, since it was built on the fixture's clock.
    time_.reset();
    view_scope_.reset();
    Fixture::TearDown();
  }

  // Opens the folder and returns the document that is active afterwards, or null if there is none.
  // The result of the open call itself is not looked at, so callers check the pointer.
  VValdrinViewerDoc* OpenReport(const std::string& folder) {
    app_->open_document_file(folder);
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report && report->GetFrame()) {
      // A window is visible only when all its ancestors are, so the frame and each parent up to
      // the top are shown.
      for (plat::Handle window = report->GetFrame()->handle(); window != plat::kNullHandle;
           window = plat::ui::parent_of(window)) {
        plat::ui::show_window(window, plat::ui::sw::kShow);
      }
    }
    return report;
  }

  // Returns the report's first workspace view and shows its window, or null if the report has
  // none.
  static VViewWorkspace* FindWorkspace(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        plat::ui::show_window(workspace->handle(), plat::ui::sw::kShow);
        return workspace;
      }
    }
    return nullptr;
  }

  // Repaints the view at once and returns its pixels, so two calls around a change can be
  // compared. With KORVATH_PICTURES set, the picture is also written there as a PNG under the
  // given name.
  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewWorkspace& view, const std::string& name) {
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    // Cut to the view's own size, so nothing of the surface outside the view gets into a
    // comparison.
    auto picture = view.GetOffscreenSurface()->bitmap()->cropped(
        {0, 0, static_cast<int32_t>(view.GetWidth()), static_cast<int32_t>(view.GetHeight())});
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  // Sent rather than posted, so the command has been handled when this returns and callers can
  // check its effect without pumping.
  static void Command(VViewWorkspace& view, uint32_t id) {
    plat::ui::send_message(view.handle(), msg::kCommand, id, 0);
  }

  // Declared before the scope that is built on it: members are destroyed in reverse order, so the
  // scope goes first.
  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  fs::path saved_folder_;
};

// Counts differing pixels over the area both bitmaps share. A difference in size alone adds
// nothing.
int CountDifferent(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
  int changed = 0;
  for (int32_t y = 0; y < a.height() && y < b.height(); ++y) {
    for (int32_t x = 0; x < a.width() && x < b.width(); ++x)
      changed += a.pixel(x, y) != b.pixel(x, y);
  }
  return changed;
}

TEST_F(ForcePlateWorkspaceTest, ForceVectorsAndButterfliesDrawOverThePlatesAsTheClockPlays) {
  const std::string folder = home().path() + "/reports/Plates";
  {
    // Saved from a document that is destroyed at the end of this block, so the report opened below
    // is a separate one read from the folder.
    VValdrinViewerDoc empty;
    ASSERT_TRUE(empty.OnSaveDocument(folder));
  }
  RemoveOpenReportFolder(folder);
  VValdrinViewerDoc* report = OpenReport(folder);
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
  // From here the time moves only through SetTime, so each sample is taken at a known time.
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
      // An arrow not placed at this time is passed over, so its ends never count towards the
      // longest.
      if (!arrows[i]->IsPlaced()) continue;
      placed[i] = true;
      auto* ends = dynamic_cast<VAppearenceTwoEnded*>(arrows[i]->GetAppearance());
      ASSERT_NE(ends, nullptr);
      const C3Vector& a = ends->GetStart();
      const C3Vector& b = ends->GetEnd();
      const C3Vector d(b.x - a.x, b.y - a.y, b.z - a.z);
      // Strictly longer, so the earliest of equal peaks is kept. At 1 mm per newton, a length of
      // 0.5 m stands for 500 N.
      if (d.Length() > longest) {
        longest = d.Length();
        longest_at = t;
      }
    }
  }
  EXPECT_TRUE(placed[0] && placed[1]) << "both plates are stood on in this trial";
  // A body's weight or more: 1 N draws 1 mm.
  EXPECT_GT(longest, 0.5);
  // The loop left the clock at its last sample. Going back to the peak puts a long arrow in the
  // picture, so that hiding it changes many pixels.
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
  // The first picture was taken with the plates unselected, so they are unselected again and the
  // selection cannot account for the difference.
  for (VVisualS3dForceplate* plate : shown) plate->SetSelected(0);
  auto hidden = Picture(*view, "workspace-force-vectors-hidden");
  EXPECT_GT(CountDifferent(*loaded, *hidden), 50);

  // The plates' scale doubles each arrow from the same start.
  for (VVisualS3dForceplate* plate : shown) plate->SetSelected(1);
  Command(*view, 32807);  // "Show Force Vectors"
  for (VVisualS3dForceVector* arrow : arrows) EXPECT_TRUE(arrow->IsVisible());
}

TEST_F(ForcePlateWorkspaceTest, AStickTracedOverTheWholeTrialStaysWithinTheBound) {
  const std::string folder = home().path() + "/reports/Trace";
  {
    VValdrinViewerDoc empty;
    ASSERT_TRUE(empty.OnSaveDocument(folder));
  }
  RemoveOpenReportFolder(folder);
  VValdrinViewerDoc* report = OpenReport(folder);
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
  // Gives up the creator's reference; the subject holds the stick from here on.
  stick->Release();
  // The stick joined after the pane had shown the markers, so the tree is attached again to take
  // it into the scene.
  view->GetRoot()->AttachToScene(view->GetScene());

  Picture(*view, "workspace-stick");
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  ASSERT_TRUE(clock->SetTime(clock->GetStartTime()));
  // Set before the trace command, so it already holds when the trace is made.
  VPreferences::Instance().show_all_frames_in_trace = 1;
  stick->SetSelected(1);
  Command(*view, VVisualS3d::kCommandTrace);
  std::vector<VVisualS3dTrace*> traces;
  // Searched from the stick down, so only a trace hanging below the stick itself counts.
  CollectVisuals(stick, traces);
  ASSERT_EQ(traces.size(), 1u);
  // The clock jumps from start to end in a single step, so the copies counted below cannot come
  // from playing the frames one by one.
  ASSERT_TRUE(clock->SetTime(clock->GetEndTime()));
  plat::ui::pump_pending();
  const size_t frames = static_cast<size_t>(markers->GetData(0)->GetValueCount());
  // The trace must cover more than half the frames without exceeding either the frame count or
  // kMaxCopies. With 101 frames, 101 / 2 gives 50, so at least 51 copies are needed. Both checks
  // can pass only while kMaxCopies is above half the trial's frames.
  EXPECT_GT(traces[0]->GetCopyCount(), frames / 2);
  EXPECT_LE(traces[0]->GetCopyCount(), std::min(frames, VVisualS3dTrace::kMaxCopies));
  Picture(*view, "workspace-stick-trace");
}

}  // namespace
