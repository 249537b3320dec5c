// The workspace pane inside the running authoring program: a report opened through the
// application, a C3D trial imported through its file manager, the trial's markers shown in a
// workspace pane made by the report frame, the clock played, the camera and the switches worked
// through the view's commands, mouse and context menu, and the pane's camera and visuals kept
// across a save and reopen and a hyperlink round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataTimeSeries.h"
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
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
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

// Searches depth first and tests a folder before its children, so the outermost match on the first
// matching branch is returned, and nullptr when the whole subtree has none. The folder is
// dereferenced at once and must not be null.
VTreeNode* FindFolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FindFolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

// Appends every visual of type T, or derived from it, at or below the given one, parents before
// children. The search goes on beneath a match, and the vector is not cleared first, so callers
// pass an empty one. The pointers still belong to the tree.
template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), out);
}

plat::ui::LParam Point(int32_t x, int32_t y) { return plat::ui::make_lparam(x, y); }

// The tolerance of 1e-9 absorbs rounding where a state is stored and read back. Angles are
// compared as plain numbers: two yaws a full turn apart count as different.
bool SameState(const CS3dCameraState& a, const CS3dCameraState& b) {
  return std::fabs(a.yaw - b.yaw) < 1e-9 && std::fabs(a.pitch - b.pitch) < 1e-9 &&
         std::fabs(a.distance - b.distance) < 1e-9 && std::fabs(a.target[0] - b.target[0]) < 1e-9 &&
         std::fabs(a.target[1] - b.target[1]) < 1e-9 &&
         std::fabs(a.target[2] - b.target[2]) < 1e-9 && a.perspective == b.perspective;
}

// Runs the whole application inside a program folder under the fixture's home. Tests open a report
// with OpenReport, reach its pane with FindWorkspace, and then work it through Command or raw
// mouse messages, with Picture to force a paint and read the pixels.
class WorkspaceViewTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Playback is driven by advancing this time by hand, so the test does not sleep.
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    // The current folder belongs to the whole process. TearDown puts it back, or later tests in
    // the same process would start in this test's folder.
    saved_folder_ = fs::current_path();
    const std::string program = home().path() + "/program";
    fs::create_directories(program);
    fs::create_directories(home().path() + "/reports");
    fs::current_path(program);
    VPreferences::SetProgramFolder(program);
    // The view classes and hyperlink kinds, as the program's main installs them.
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
    // Fixed before any workspace pane exists. The floor's extent is counted in tiles: six tiles of
    // 500 along x would reach 1500 to each side of its centre.
    VPreferences::Instance().floor_tile_size_x = 500;
    VPreferences::Instance().floor_tile_size_y = 500;
  }
  // Documents and the main window go while the application still exists, and the pumps handle what
  // their closing posted before the next piece is taken away. GoogleTest also calls this after a
  // fatal failure in SetUp, so the main frame and its window are checked before use.
  void TearDown() override {
    app_->close_all_documents();
    if (app_->main_frame() && app_->main_frame()->has_window()) app_->main_frame()->destroy();
    plat::ui::pump_pending();
    app_->exit_instance();
    app_.reset();
    plat::ui::pump_pending();
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    fs::current_path(saved_folder_);
    time_.reset();
    view_scope_.reset();
    Fixture::TearDown();
  }

  // Returns whichever report is active once the pending messages have run. It is not compared with
  // the folder, so after a failed opening the result may be null.
  VValdrinViewerDoc* OpenReport(const std::string& folder) {
    app_->open_document_file(folder);
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report && report->GetFrame()) {
      // Shows the frame's window and each parent up to the top, since a hidden parent would keep
      // the frame from being seen.
      for (plat::Handle window = report->GetFrame()->handle(); window != plat::kNullHandle;
           window = plat::ui::parent_of(window)) {
        plat::ui::show_window(window, plat::ui::sw::kShow);
      }
    }
    return report;
  }

  // Returns the report's first workspace pane, or nullptr, and shows its window on the way. The
  // view stays owned by the program.
  static VViewWorkspace* FindWorkspace(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        plat::ui::show_window(workspace->handle(), plat::ui::sw::kShow);
        return workspace;
      }
    }
    return nullptr;
  }

  // Invalidating and then updating paints the pane at once, so the offscreen surface is current
  // when it is read. The crop to the view's own size lets two pictures of an unresized pane be
  // compared pixel by pixel.
  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewWorkspace& view, const std::string& name) {
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    auto picture = view.GetOffscreenSurface()->bitmap()->cropped(
        {0, 0, static_cast<int32_t>(view.GetWidth()), static_cast<int32_t>(view.GetHeight())});
    // When the variable is set, its value is the folder that receives the picture as a PNG, for
    // looking at by eye.
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  // The message is sent, not posted: the handler has finished on return, so expectations can
  // follow without a pump.
  static void Command(VViewWorkspace& view, uint32_t id) {
    plat::ui::send_message(view.handle(), msg::kCommand, id, 0);
  }

  // Declared before the scope that is built on it: members are destroyed in reverse order, so the
  // services outlive the scope.
  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  fs::path saved_folder_;
};

// One long session in which each step starts from the state the last one left: the removed marker,
// the hidden floor and the shown title all matter to the checks after reopening.
TEST_F(WorkspaceViewTest, ATrialsMarkersStandOnTheFloorFollowTheClockAndSurviveReopening) {
  const std::string folder = home().path() + "/reports/Walk";
  {
    // Saving an empty document creates the report on disk. The block ends its life before the same
    // folder is opened through the application.
    VValdrinViewerDoc empty;
    ASSERT_TRUE(empty.OnSaveDocument(folder));
  }
  // A folder still on the open list could not be opened again. The result is ignored because it
  // does not matter whether the save had listed it.
  RemoveOpenReportFolder(folder);
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);

  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);

  // The report frame makes the workspace pane for the 3-D kind and drops the markers on it.
  ASSERT_TRUE(frame->VisualiseData(markers, VVisualTarget::kKindWorkspace));
  VViewWorkspace* view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetScene(), nullptr);
  ASSERT_GT(view->GetWidth(), 50u);
  auto first = Picture(*view, "workspace-markers");

  // One subject visual, named by the trial's path, holds a marker visual per marker.
  ASSERT_EQ(view->GetRoot()->GetChildCount(), 1);
  auto* subject = dynamic_cast<VVisualS3dSubject*>(view->GetRoot()->ChildAt(0));
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->GetName(), trial->GetPath(false, 0));
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_GT(shown.size(), 5u);
  // Each placed marker adds one. Asking only for more than five lets single markers stay unplaced.
  int placed = 0;
  for (VVisualS3dMarker* marker : shown) placed += marker->IsPlaced();
  EXPECT_GT(placed, 5);

  // The floor covers every marker in x and y, in whole tiles.
  VBoundingBox bounds;
  view->GetRoot()->GetProperty(VVisualS3d::kPropertyBounds, bounds);
  ASSERT_TRUE(bounds.IsSet());
  VTiledFloor* floor = view->GetFloor();
  ASSERT_NE(floor, nullptr);
  // The floor reaches half its tile count times the tile size to each side of its centre, and that
  // span must enclose the bounds of the visuals.
  const C3Vector centre = floor->GetTransform().Translation();
  const double half_x = floor->GetCountX() * floor->GetTileSizeX() / 2;
  const double half_y = floor->GetCountY() * floor->GetTileSizeY() / 2;
  EXPECT_LE(centre.x - half_x, bounds.Minimum().x);
  EXPECT_GE(centre.x + half_x, bounds.Maximum().x);
  EXPECT_LE(centre.y - half_y, bounds.Minimum().y);
  EXPECT_GE(centre.y + half_y, bounds.Maximum().y);

  // Something besides the background was drawn.
  const uint32_t background = first->pixel(0, 0);
  // The top left pixel stands for the background, and every pixel that differs from it counts as
  // drawn.
  int drawn = 0;
  for (int32_t y = 0; y < first->height(); ++y) {
    for (int32_t x = 0; x < first->width(); ++x) drawn += first->pixel(x, y) != background;
  }
  EXPECT_GT(drawn, 100);

  // The clock's range is the trial's; playing moves the markers.
  VValdrinTimeManager* clock = report->GetTimeManager();
  ASSERT_FALSE(clock->GetTimeAllocations().empty());
  VVisualS3dMarker* moving = nullptr;
  C3Vector before;
  // Stops at the first marker with a drawn position, so "before" holds the position of that very
  // marker.
  for (VVisualS3dMarker* marker : shown) {
    if (marker->GetDrawnPosition(before)) {
      moving = marker;
      break;
    }
  }
  ASSERT_NE(moving, nullptr);
  const int32_t first_frame = moving->GetFrame();
  clock->PlayForward();
  // With the main frame's 20 ms playback timer, 500 ms leave room for up to 25 ticks. The pump is
  // needed to deliver them, and they reach this clock only while its report is the active one.
  time_->advance(500);
  plat::ui::pump_pending();
  clock->Stop();
  C3Vector after;
  ASSERT_TRUE(moving->GetDrawnPosition(after));
  EXPECT_GT(moving->GetFrame(), first_frame);
  EXPECT_NE(after, before);
  auto played = Picture(*view, "workspace-played");
  int changed = 0;
  for (int32_t y = 0; y < played->height(); ++y) {
    for (int32_t x = 0; x < played->width(); ++x)
      changed += played->pixel(x, y) != first->pixel(x, y);
  }
  EXPECT_GT(changed, 0);

  // A click on a marker selects it; its "Object" menu attaches the camera, which then follows
  // the marker as the clock plays, and removes it, which lets the camera go.
  VVisualS3dMarker* clicked = nullptr;
  const uint32_t floor_pixel = played->pixel(0, 0);
  // Tries a real click on every second pixel that could be a marker. A click that selects another
  // kind of visual leaves the cast null, and the scan goes on.
  for (int32_t y = 0; y < played->height() && !clicked; y += 2) {
    for (int32_t x = 0; x < played->width() && !clicked; x += 2) {
      const uint32_t colour = played->pixel(x, y);
      // The markers are lit grey balls; the floor is a line of one hue.
      const bool grey =
          (colour & 0xFF) > 0x40 && ((colour >> 8) & 0xFF) > 0x40 && ((colour >> 16) & 0xFF) > 0x40;
      // A colour passes only with all three channels above 0x40: 0xA0A0A0 is tried, while 0x0000FF
      // has two channels at zero and is skipped.
      if (colour == background || colour == floor_pixel || !grey) continue;
      plat::ui::send_message(view->handle(), msg::kLButtonDown, plat::ui::mk::kLButton,
                             Point(x, y));
      plat::ui::send_message(view->handle(), msg::kLButtonUp, 0, Point(x, y));
      if (!view->GetSelection().empty())
        clicked = dynamic_cast<VVisualS3dMarker*>(view->GetSelection().front());
    }
  }
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(clicked->GetSelected(), 1);
  // The answer is queued before the clicks because the menu opens while they are being handled.
  prompts()
      .expect_popup_menu()
      .with_item(VVisualS3d::kCommandRemove)
      .choose(VViewWorkspace::kCommandAttachCamera);
  // Pressed and released at the same point, so this is a click for the menu and not a dolly drag.
  plat::ui::send_message(view->handle(), msg::kRButtonDown, plat::ui::mk::kRButton, Point(5, 5));
  plat::ui::send_message(view->handle(), msg::kRButtonUp, 0, Point(5, 5));
  EXPECT_EQ(view->GetRoot()->GetCameraVisual(), clicked);
  C3Vector carried;
  ASSERT_TRUE(clicked->GetDrawnPosition(carried));
  EXPECT_NEAR(view->GetCamera(0)->GetState().target[0], carried.x, 1e-9);
  clock->PlayForward();
  time_->advance(300);
  plat::ui::pump_pending();
  clock->Stop();
  // The position is read again after playing, so the camera is compared with where the marker is
  // now.
  ASSERT_TRUE(clicked->GetDrawnPosition(carried));
  EXPECT_NEAR(view->GetCamera(0)->GetState().target[0], carried.x, 1e-9);
  // Selected again so that the command has its target whatever playing did to the selection.
  clicked->SetSelected(1);
  Command(*view, VVisualS3d::kCommandRemove);
  // The removed visual is still read through its pointer here: removal marks it and leaves the
  // object in place.
  EXPECT_TRUE(clicked->IsRemoved());
  EXPECT_EQ(view->GetRoot()->GetCameraVisual(), nullptr);

  // The mouse orbits (left drag), dollies (right drag) and pans (both buttons).
  CS3dCamera* camera = view->GetCamera(0);
  ASSERT_NE(camera, nullptr);
  const CS3dCameraState start = camera->GetState();
  plat::ui::send_message(view->handle(), msg::kLButtonDown, plat::ui::mk::kLButton, Point(40, 40));
  plat::ui::send_message(view->handle(), msg::kMouseMove, plat::ui::mk::kLButton, Point(70, 50));
  plat::ui::send_message(view->handle(), msg::kLButtonUp, 0, Point(70, 50));
  EXPECT_NE(camera->GetState().yaw, start.yaw);
  // Taken after the orbit, so only the right drag can account for a difference.
  const double distance = camera->GetState().distance;
  plat::ui::send_message(view->handle(), msg::kRButtonDown, plat::ui::mk::kRButton, Point(40, 40));
  plat::ui::send_message(view->handle(), msg::kMouseMove, plat::ui::mk::kRButton, Point(40, 80));
  plat::ui::send_message(view->handle(), msg::kRButtonUp, 0, Point(40, 80));
  EXPECT_NE(camera->GetState().distance, distance);
  const CS3dCameraState before_pan = camera->GetState();
  plat::ui::send_message(view->handle(), msg::kLButtonDown, plat::ui::mk::kLButton, Point(40, 40));
  plat::ui::send_message(view->handle(), msg::kRButtonDown,
                         plat::ui::mk::kLButton | plat::ui::mk::kRButton, Point(40, 40));
  plat::ui::send_message(view->handle(), msg::kMouseMove,
                         plat::ui::mk::kLButton | plat::ui::mk::kRButton, Point(80, 60));
  plat::ui::send_message(view->handle(), msg::kRButtonUp, plat::ui::mk::kLButton, Point(80, 60));
  plat::ui::send_message(view->handle(), msg::kLButtonUp, 0, Point(80, 60));
  // One changed coordinate is enough, since the direction of the pan depends on how the orbit left
  // the camera.
  EXPECT_FALSE(before_pan.target[0] == camera->GetState().target[0] &&
               before_pan.target[1] == camera->GetState().target[1] &&
               before_pan.target[2] == camera->GetState().target[2]);

  // Align, turn and the projection through the view's commands.
  Command(*view, VViewWorkspace::kCommandAlignX);
  EXPECT_DOUBLE_EQ(camera->GetState().yaw, VViewWorkspace::kHalfPi);
  EXPECT_DOUBLE_EQ(camera->GetState().pitch, 0.0);
  Command(*view, VViewWorkspace::kCommandTurn);
  // The half turn is added without wrapping: a quarter turn plus a half gives about 4.712, not
  // -1.571.
  EXPECT_DOUBLE_EQ(camera->GetState().yaw, VViewWorkspace::kHalfPi + VViewWorkspace::kPi);
  Command(*view, VViewWorkspace::kCommandAlignZ);
  EXPECT_DOUBLE_EQ(camera->GetState().pitch, -VViewWorkspace::kHalfPi);
  Command(*view, VViewWorkspace::kCommandAlignY);
  Command(*view, VViewWorkspace::kCommandPerspective);
  EXPECT_FALSE(view->IsPerspective());
  EXPECT_FALSE(camera->IsPerspective());

  // The floor switch is on the view's context menu.
  prompts()
      .expect_popup_menu()
      .with_item(VViewWorkspace::kCommandToggleFloor)
      .choose(VViewWorkspace::kCommandToggleFloor);
  plat::ui::send_message(view->handle(), msg::kRButtonDown, plat::ui::mk::kRButton, Point(30, 30));
  plat::ui::send_message(view->handle(), msg::kRButtonUp, 0, Point(30, 30));
  EXPECT_FALSE(view->IsFloorShown());
  // The hidden floor is detached from the scene but not destroyed, so the earlier pointer can
  // still be asked.
  EXPECT_EQ(floor->GetScene(), nullptr);

  // The title shows the root's name; the picture goes to the clipboard.
  view->GetRoot()->SetName("Walking trial");
  Command(*view, VViewWorkspace::kCommandToggleTitle);
  EXPECT_TRUE(view->IsTitleShown());
  Command(*view, VViewWorkspace::kCommandCopy);
  ASSERT_TRUE(plat::ui::open_clipboard(view->handle()));
  EXPECT_TRUE(plat::ui::is_clipboard_format_available(plat::ui::cf::kBitmap));
  plat::ui::close_clipboard();

  // A link to the pane keeps the camera: following it brings the viewpoint back.
  const CS3dCameraState linked = camera->GetState();
  // Copied now, because it is compared after the report has been closed and reopened.
  const std::string trial_path = trial->GetPath(false, 0);
  auto link = std::make_unique<VHyperlinkSinglePane>(report, view, false, "", false);
  link->SetAnchorText("Walking");
  // The register takes over the link, and only the id is kept for following it.
  const uint32_t link_id = report->GetHyperlinkRegister()->AddToText(std::move(link), true);
  // Moves the camera away from the linked state; without this, following the link would prove
  // nothing.
  Command(*view, VViewWorkspace::kCommandAlignX);
  report->GetHyperlinkRegister()->FollowById(link_id);
  plat::ui::pump_pending();
  // Following the link may replace the pane, so the view and its camera are looked up afresh.
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCamera(0), nullptr);
  EXPECT_TRUE(SameState(view->GetCamera(0)->GetState(), linked));
  camera = view->GetCamera(0);

  // Saved and opened again: the camera, the switches and the visuals come back.
  const CS3dCameraState saved = camera->GetState();
  // The list was collected before the removal, so this count includes the removed marker, and the
  // reopened tree must match it.
  const size_t marker_count = shown.size();
  // No text marks the link: the save offers to drop it, and No keeps it.
  prompts().expect_message_box(resources::ids::kRemoveUnmappedLink).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(report->do_file_save());
  // From here on the old report, view, camera and visuals are not used; each is fetched again from
  // the reopened report.
  report->OnCloseDocument();
  plat::ui::pump_pending();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  // Called for the paint it forces; the returned bitmap is not needed.
  Picture(*view, "workspace-reopened");
  ASSERT_NE(view->GetCamera(0), nullptr);
  EXPECT_TRUE(SameState(view->GetCamera(0)->GetState(), saved));
  EXPECT_FALSE(view->IsPerspective());
  EXPECT_FALSE(view->IsFloorShown());
  EXPECT_TRUE(view->IsTitleShown());
  ASSERT_EQ(view->GetRoot()->GetChildCount(), 1);
  EXPECT_EQ(view->GetRoot()->ChildAt(0)->GetName(), trial_path);
  std::vector<VVisualS3dMarker*> reopened;
  CollectVisuals(view->GetRoot(), reopened);
  EXPECT_EQ(reopened.size(), marker_count);
  placed = 0;
  for (VVisualS3dMarker* marker : reopened) placed += marker->IsPlaced();
  EXPECT_GT(placed, 5);
}

}  // namespace
