// Live objects in the 3-D pane of the authoring program: connected to a capture system that
// streams a subject's markers and segments, the RT page's objects shown in a workspace pane,
// sticks and a plane made between the picked live markers and the mass centre of the segments. A
// report saved so and opened in a new start of the program before the stream is connected keeps
// them, and they follow the stream once it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "databar/VListCtrl.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRTTrace.h"
#include "graphview/VViewGraph.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/testing/FrameStreamSource.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/MenuChoice.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;
namespace ui = plat::ui;

const std::vector<std::string> kMarkers = {"RASI", "LASI", "SACR"};

// The live objects a report's workspace shows.
struct SLiveVisuals {
  std::vector<VVisualS3dMarker*> markers;
  std::vector<VVisualS3dStick*> sticks;
  std::vector<VVisualS3dTriad*> planes;
  std::vector<VVisualS3dSegment*> segments;
  std::vector<VVisualS3dMassCentre*> centres;
  std::vector<VVisualS3dCharacter*> characters;

  explicit SLiveVisuals(VViewWorkspace& view) {
    CollectVisuals(view.GetRoot(), markers);
    CollectVisuals(view.GetRoot(), sticks);
    CollectVisuals(view.GetRoot(), planes);
    CollectVisuals(view.GetRoot(), segments);
    CollectVisuals(view.GetRoot(), centres);
    CollectVisuals(view.GetRoot(), characters);
  }

  size_t Count() const {
    return markers.size() + sticks.size() + planes.size() + segments.size() + centres.size() +
           characters.size();
  }

  // Every object holds its live nodes and is placed for the last frame, the markers where the
  // stream put them (a node the description has just made holds no frame yet).
  bool AllFollowTheStream() const {
    for (VVisualS3dMarker* marker : markers) {
      C3Vector drawn;
      if (!marker->GetData() || !marker->IsPlaced() || !marker->GetDrawnPosition(drawn) ||
          !(drawn.z > 0.9 && drawn.z < 1.4))
        return false;
    }
    for (VVisualS3dStick* stick : sticks) {
      if (!stick->GetEndA() || !stick->GetEndB() || !stick->IsPlaced()) return false;
    }
    for (VVisualS3dTriad* plane : planes) {
      if (!plane->GetData() || !plane->GetSecond() || !plane->GetThird() || !plane->IsPlaced())
        return false;
    }
    for (VVisualS3dSegment* segment : segments) {
      if (!segment->GetData() || !segment->IsPlaced()) return false;
    }
    for (VVisualS3dMassCentre* centre : centres) {
      if (!centre->GetData() || centre->GetSegments().size() != 1 || !centre->IsPlaced())
        return false;
    }
    for (VVisualS3dCharacter* character : characters) {
      if (!character->GetData()) return false;
    }
    return true;
  }

  // No object holds a node.
  bool NoneBound() const {
    for (VVisualS3dMarker* marker : markers) {
      if (marker->GetData()) return false;
    }
    for (VVisualS3dStick* stick : sticks) {
      if (stick->GetEndA() || stick->GetEndB()) return false;
    }
    for (VVisualS3dTriad* plane : planes) {
      if (plane->GetData() || plane->GetSecond() || plane->GetThird()) return false;
    }
    for (VVisualS3dSegment* segment : segments) {
      if (segment->GetData()) return false;
    }
    for (VVisualS3dMassCentre* centre : centres) {
      if (centre->GetData() || !centre->GetSegments().empty()) return false;
    }
    for (VVisualS3dCharacter* character : characters) {
      if (character->GetData()) return false;
    }
    return true;
  }
};

using shell::testing::FolderNamed;

class LiveWorkspaceTest : public WorkspaceReportFixture {
 protected:
  void SetUp() override {
    WorkspaceReportFixture::SetUp();
    // Two frames in turn, the markers a few millimetres apart in them: a person standing,
    // swaying a little. The segment's box hangs below its origin, the first marker.
    const std::vector<std::array<double, 3>> still = {
        {{400.0, 0.0, 1000.0}}, {{-400.0, 0.0, 1000.0}}, {{0.0, -200.0, 1300.0}}};
    std::vector<rttesting::FrameStreamSource::Frame> frames(2, still);
    for (std::array<double, 3>& p : frames[1]) p[0] += 4.0;
    source_ = std::make_unique<rttesting::FrameStreamSource>("Pat", kMarkers, frames, 50.0);
    source_->AddSegment("Pelvis", {-100.0f, -100.0f, -700.0f, 100.0f, 100.0f, -500.0f});
    source_->AddSegment("Thorax", {-100.0f, -100.0f, 500.0f, 100.0f, 100.0f, 700.0f});
  }

  void TearDown() override {
    if (auto* live = app_ ? app_->GetRealTimeManager() : nullptr) live->Disconnect();
    if (source_) source_->Stop();
    ui::pump_pending();
    source_.reset();
    WorkspaceReportFixture::TearDown();
  }

  VTreeNode* LiveRoot() { return app_->GetRealTimeDataSource().GetRoot(); }

  // Real Time > Connect from the menu bar, to the capture system on this machine; the stream's
  // subject on the RT page.
  void Connect() {
    source_->Start();
    ASSERT_TRUE(ConnectThroughMenu(source_->port()));
    ASSERT_TRUE(PumpUntil([&] {
      return FolderNamed(LiveRoot(), element_type::kSegment, "Pelvis") != nullptr;
    })) << "the stream's subject did not reach the RT page";
  }

  // The program ends and starts again, the stream's server left as it is and not connected.
  void RestartProgram() {
    app_->GetRealTimeManager()->Disconnect();
    source_->Stop();
    ReportAppFixture::RestartProgram();
  }

  // The report in front saved and closed through the File menu, the program started again with
  // the stream not connected, and the report of `folder` opened: the report in front after it.
  VValdrinViewerDoc* SaveAndOpenAfterRestart(const std::string& folder) {
    if (!Choose(plat::fw::cmd::kFileSave) || !Choose(plat::fw::cmd::kFileClose)) return nullptr;
    RestartProgram();
    if (HasFatalFailure()) return nullptr;
    return OpenReport(folder);
  }

  // A new report of the name, connected to the stream, with the live markers shown in a workspace
  // pane that follows them.
  void ShowLiveMarkers(const std::string& name, VValdrinViewerDoc*& report, VViewWorkspace*& view) {
    report = NewReport(name);
    ASSERT_NE(report, nullptr);
    ASSERT_NO_FATAL_FAILURE(Connect());
    view = ShowObjects(*report, FindFolderOfType(LiveRoot(), element_type::kTrajectories));
    ASSERT_NE(view, nullptr);
    ShowUpwards(view->handle());
    ASSERT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }));
  }

  // The connection ended and made again from the menu, to another capture system's stream.
  void ConnectTo(rttesting::FrameStreamSource& other) {
    VRTManagerCGStream* live = app_->GetRealTimeManager();
    live->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
    other.Start();
    ASSERT_TRUE(ConnectThroughMenu(other.port()));
  }

  // Real Time > Connect while the stream runs pauses it, as a person stops it to pick objects.
  void PauseToPick() {
    ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  }

  // The report saved, closed and opened again from its folder, and its workspace pane shown.
  void SaveAndOpenAgain(VValdrinViewerDoc*& report, VViewWorkspace*& view) {
    const std::string folder = report->GetReportFolder();
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    view = Workspace(*report);
    ASSERT_NE(view, nullptr);
  }

  VViewWorkspace* Workspace(VValdrinViewerDoc& report) {
    VViewWorkspace* view = FindWorkspace(report);
    if (view) ShowUpwards(view->handle());
    return view;
  }

  // The virtual point is drawn at its percentage of the way between the two markers as drawn.
  static bool PlacedBetween(VVisualS3dMarker& point, VVisualS3dMarker& a, VVisualS3dMarker& b) {
    auto* percent = dynamic_cast<VDataPercentMarker*>(point.GetData());
    C3Vector from;
    C3Vector to;
    C3Vector drawn;
    if (!percent || !a.GetDrawnPosition(from) || !b.GetDrawnPosition(to) ||
        !point.GetDrawnPosition(drawn))
      return false;
    const double share = percent->GetPercentage() / 1000.0;
    return std::fabs(drawn.x - (from.x + (to.x - from.x) * share)) < 1e-6 &&
           std::fabs(drawn.y - (from.y + (to.y - from.y) * share)) < 1e-6 &&
           std::fabs(drawn.z - (from.z + (to.z - from.z) * share)) < 1e-6;
  }

  std::unique_ptr<rttesting::FrameStreamSource> source_;
};

// The live markers, the pelvis and thorax segments, the skeleton's display set, two sticks and a
// plane between the markers and the mass centre of the segments, in a report saved while the
// stream runs. Opened in a new
// start of the program before the stream is connected, the objects are there without their nodes,
// and a save then keeps what they show; Real Time > Connect makes the nodes, and the objects take
// them and follow the stream. Saved and opened again, they hold them at once.
TEST_F(LiveWorkspaceTest, LiveObjectsOpenedBeforeTheStreamFollowItOnceConnected) {
  VValdrinViewerDoc* report = NewReport("LiveWorkspace");
  ASSERT_NE(report, nullptr);
  ASSERT_NO_FATAL_FAILURE(Connect());
  VTreeNode* trajectories = FindFolderOfType(LiveRoot(), element_type::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  VViewWorkspace* view = ShowObjects(*report, trajectories);
  ASSERT_NE(view, nullptr);
  // Each segment's folder clicked in the bar's tree, and "Show Object" of its menu.
  for (const char* name : {"Pelvis", "Thorax"}) {
    ASSERT_TRUE(ClickFolder(FolderNamed(LiveRoot(), element_type::kSegment, name)));
    ASSERT_TRUE(shell::testing::ChooseFromShortcutMenu(
        Input(), prompts(), shell::testing::ShownBarTree(Bar()), Bar().GetValueList()->handle(),
        VData::kCommandShowObject));
    ui::pump_pending();
  }
  // The skeleton's display set, by a double click on its row: the set of the subject's model,
  // with its segments.
  VTreeNode* skeleton = FindFolderOfType(LiveRoot(), element_type::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(ShowObject(*report, skeleton->FindData("Display Set", false, true)), view);
  ShowUpwards(view->handle());
  ASSERT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }));
  {
    SLiveVisuals shown(*view);
    ASSERT_EQ(shown.markers.size(), 3u);
    ASSERT_EQ(shown.characters.size(), 1u);
    ASSERT_EQ(shown.segments.size(), 4u);
    // The three markers picked, and a stick for each pair in turn and a plane through them made.
    // Paused first (Real Time > Connect again), as a person stops the stream to pick.
    PauseToPick();
    ClickVisual(*view, *shown.markers[0], false);
    ClickVisual(*view, *shown.markers[1], true);
    ClickVisual(*view, *shown.markers[2], true);
    ASSERT_EQ(view->GetSelection().size(), 3u);
    Command(*view, ids::kWorkspaceCreateStick);
    Command(*view, ids::kWorkspaceCreatePlane);
    // The pelvis picked, and the mass centre of its display set shown.
    ClickVisual(*view, *shown.segments[0], false);
    Command(*view, ids::kWorkspaceShowMassCentreOfSet);
  }
  SLiveVisuals made(*view);
  ASSERT_EQ(made.sticks.size(), 2u);
  ASSERT_EQ(made.planes.size(), 1u);
  ASSERT_EQ(made.centres.size(), 1u);
  ASSERT_TRUE(made.AllFollowTheStream());
  const size_t shown_count = made.Count();
  const std::string folder = report->GetReportFolder();

  // Opened and saved with no stream: the objects are there, without their nodes.
  report = SaveAndOpenAfterRestart(folder);
  ASSERT_NE(report, nullptr);
  view = Workspace(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(SLiveVisuals(*view).Count(), shown_count);
  EXPECT_TRUE(SLiveVisuals(*view).NoneBound());
  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report, view));
  ASSERT_EQ(SLiveVisuals(*view).Count(), shown_count);

  // Real Time > Connect: the objects take the stream's nodes and are drawn where it puts them.
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }))
      << "the workspace's live objects do not follow the connected stream";
  SLiveVisuals live(*view);
  ASSERT_EQ(live.Count(), shown_count);
  trajectories = FindFolderOfType(LiveRoot(), element_type::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  for (VVisualS3dMarker* marker : live.markers) {
    ASSERT_NE(marker->GetData(), nullptr);
    EXPECT_EQ(marker->GetData()->GetParent(), trajectories);
    C3Vector drawn;
    ASSERT_TRUE(marker->GetDrawnPosition(drawn));
    const VVector value = marker->GetData()->GetValueAt(0).AsVVector();
    ASSERT_TRUE(value.IsSet());
    EXPECT_NEAR(drawn.x, value.x, 1e-9) << marker->GetName();
    EXPECT_NEAR(drawn.y, value.y, 1e-9) << marker->GetName();
    EXPECT_NEAR(drawn.z, value.z, 1e-9) << marker->GetName();
  }
  for (VVisualS3dStick* stick : live.sticks) {
    auto* ends = dynamic_cast<VAppearenceTwoEnded*>(stick->GetAppearance());
    ASSERT_NE(ends, nullptr);
    const VVector b = stick->GetEndB()->GetValueAt(0).AsVVector();
    EXPECT_NEAR(ends->GetEnd().x, b.x, 1e-9);
    EXPECT_NEAR(ends->GetEnd().z, b.z, 1e-9);
  }
  ASSERT_EQ(live.segments.size(), 4u);
  EXPECT_EQ(live.segments[0]->GetData()->GetParent(),
            FolderNamed(LiveRoot(), element_type::kSegment, "Pelvis"));

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report, view));
  EXPECT_EQ(SLiveVisuals(*view).Count(), shown_count);
  EXPECT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }));
}

// A live distance and a live angle, measured between the live markers picked in the 3-D pane,
// the plotted centre of mass of the live skeleton's segments and the angles between two of them,
// in a report saved while the stream runs and opened in a new start of the program before the
// stream is connected: each keeps the markers and segments it measures. A save then writes them,
// and once the stream is connected the curves show the distance, the angle and the centre again.
TEST_F(LiveWorkspaceTest, LiveMeasurementsOpenedBeforeTheStreamKeepWhatTheyMeasure) {
  // The thorax stands at the sacrum marker, the pelvis at the first: their centre lies between.
  source_->StandAt("Thorax", "SACR");
  VValdrinViewerDoc* report = NewReport("LiveMeasures");
  ASSERT_NE(report, nullptr);
  ASSERT_NO_FATAL_FAILURE(Connect());
  VViewWorkspace* view =
      ShowObjects(*report, FindFolderOfType(LiveRoot(), element_type::kTrajectories));
  ASSERT_NE(view, nullptr);
  VTreeNode* skeleton = FindFolderOfType(LiveRoot(), element_type::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(ShowObject(*report, skeleton->FindData("Display Set", false, true)), view);
  ShowUpwards(view->handle());
  ASSERT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }));
  // Paused, as a person stops the stream to pick: RASI, LASI and SACR for the angle at LASI,
  // then RASI and LASI for the distance between them; the pelvis for the centre of mass of its
  // set, and that centre for its plot; the two segments for their angles.
  PauseToPick();
  {
    SLiveVisuals shown(*view);
    ASSERT_EQ(shown.markers.size(), 3u);
    ASSERT_EQ(shown.segments.size(), 2u);
    ClickVisual(*view, *shown.markers[0], false);
    ClickVisual(*view, *shown.markers[1], true);
    ClickVisual(*view, *shown.markers[2], true);
    Command(*view, ids::kWorkspaceAngleBetween);
    ClickVisual(*view, *shown.markers[0], false);
    ClickVisual(*view, *shown.markers[1], true);
    Command(*view, ids::kWorkspaceDistanceBetween);
    ClickVisual(*view, *shown.segments[0], false);
    Command(*view, ids::kWorkspaceShowMassCentreOfSet);
  }
  {
    SLiveVisuals shown(*view);
    ASSERT_EQ(shown.centres.size(), 1u);
    ClickVisual(*view, *shown.centres[0], false);
    Command(*view, ids::kWorkspacePlotMassCentreX);
    // The thorax's angles against the pelvis.
    ClickVisual(*view, *shown.segments[0], false);
    ClickVisual(*view, *shown.segments[1], true);
    Command(*view, ids::kShowAnglesXYZ);
  }
  // What each curve shows once the stream has written a few frames.
  const auto shown_values = [&](VValdrinViewerDoc& of) {
    std::map<std::string, double> values;
    for (plat::fw::View* pane : of.views()) {
      auto* graph = dynamic_cast<VViewGraph*>(pane);
      if (graph == nullptr) continue;
      std::vector<VVisualRTTrace*> traces;
      CollectVisuals(graph->GetRootVisual(), traces);
      for (VVisualRTTrace* trace : traces) {
        const std::vector<double>& ring = trace->GetRing();
        const auto slot = static_cast<size_t>(trace->GetLastSlot());
        values[trace->GetName()] = slot < ring.size() ? ring[slot] : NAN;
      }
    }
    return values;
  };
  const auto all_drawn = [](const std::map<std::string, double>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](const auto& entry) { return std::isfinite(entry.second); });
  };
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  std::map<std::string, double> measured;
  ASSERT_TRUE(PumpUntil([&] {
    measured = shown_values(*report);
    return measured.size() == 6 && all_drawn(measured);
  })) << "the live measurements are not drawn";
  const std::string folder = report->GetReportFolder();

  // Opened with no stream, and saved so.
  report = SaveAndOpenAfterRestart(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(shown_values(*report).size(), 6u);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);

  // Real Time > Connect: the curves show what they showed before.
  ASSERT_NO_FATAL_FAILURE(Connect());
  std::map<std::string, double> shown;
  EXPECT_TRUE(PumpUntil([&] {
    shown = shown_values(*report);
    return shown.size() == 6 && all_drawn(shown);
  })) << "the live measurements draw nothing once the stream is connected";
  ASSERT_EQ(shown.size(), measured.size());
  for (const auto& [name, value] : measured) {
    ASSERT_EQ(shown.count(name), 1u) << name;
    EXPECT_NEAR(shown[name], value, std::max(0.05 * std::fabs(value), 1e-6)) << name;
  }
}

// The stream describes the subject without one of the markers the report's 3-D pane shows, with a
// stick to it (the capture system's marker named otherwise for a while), and then with it again:
// the marker and the stick stay in the pane meanwhile, follow the marker once it is back, and a
// save keeps them.
TEST_F(LiveWorkspaceTest, LiveObjectsStayWhileTheirMarkerIsOutOfTheStream) {
  VValdrinViewerDoc* report = nullptr;
  VViewWorkspace* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowLiveMarkers("LiveAway", report, view));
  PauseToPick();
  {
    SLiveVisuals shown(*view);
    ASSERT_EQ(shown.markers.size(), 3u);
    ClickVisual(*view, *shown.markers[1], false);
    ClickVisual(*view, *shown.markers[2], true);
    Command(*view, ids::kWorkspaceCreateStick);
  }
  const size_t shown_count = SLiveVisuals(*view).Count();
  ASSERT_EQ(SLiveVisuals(*view).sticks.size(), 1u);

  // Another description, without SACR.
  std::vector<rttesting::FrameStreamSource::Frame> frames(
      2, {{{400.0, 0.0, 1000.0}}, {{-400.0, 0.0, 1000.0}}});
  rttesting::FrameStreamSource other("Pat", {"RASI", "LASI"}, frames, 50.0);
  source_->Stop();
  ASSERT_NO_FATAL_FAILURE(ConnectTo(other));
  VTreeNode* trajectories = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    trajectories = FindFolderOfType(LiveRoot(), element_type::kTrajectories);
    return trajectories && trajectories->GetDataCount() == 2 && other.frames_sent() > 10;
  })) << "the other description did not reach the RT page";
  EXPECT_EQ(SLiveVisuals(*view).Count(), shown_count)
      << "objects left the 3-D pane when their marker left the stream";

  // The first description again.
  other.Stop();
  ASSERT_NO_FATAL_FAILURE(ConnectTo(*source_));
  EXPECT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }))
      << "the objects do not follow the marker once it is back";
  EXPECT_EQ(SLiveVisuals(*view).Count(), shown_count);

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report, view));
  EXPECT_EQ(SLiveVisuals(*view).Count(), shown_count);
  EXPECT_TRUE(PumpUntil([&] { return SLiveVisuals(*view).AllFollowTheStream(); }));
}

// A virtual point made between two live markers moves with them as the stream runs. One of the
// markers leaves the stream for a while (the capture system's marker named otherwise) and comes
// back elsewhere: the point is placed between the markers as the stream puts them then, not by
// where the marker last was before it left.
TEST_F(LiveWorkspaceTest, AVirtualPointBetweenLiveMarkersFollowsThemAsTheyComeAndGo) {
  VValdrinViewerDoc* report = nullptr;
  VViewWorkspace* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowLiveMarkers("LivePoint", report, view));
  const auto marker_named = [&](const std::string& name) -> VVisualS3dMarker* {
    for (VVisualS3dMarker* marker : SLiveVisuals(*view).markers) {
      if (marker->GetName() == name) return marker;
    }
    return nullptr;
  };
  ASSERT_TRUE(marker_named("RASI") != nullptr && marker_named("SACR") != nullptr);
  // RASI and SACR picked, and a virtual point made between them with the dialog's settings.
  ClickVisual(*view, *marker_named("RASI"), false);
  ClickVisual(*view, *marker_named("SACR"), true);
  prompts().expect_dialog(VDlgVirtualMarkerSettings::kTemplateId).answer(plat::dlg::kIdOk);
  Command(*view, ids::kWorkspaceCreateVirtualPoint);
  ASSERT_TRUE(prompts().verify());
  VVisualS3dMarker* point = marker_named("RASI%SACR");
  ASSERT_NE(point, nullptr);
  ASSERT_NE(dynamic_cast<VDataPercentMarker*>(point->GetData()), nullptr);
  // The point where the markers are in every frame, RASI a few millimetres aside in each other.
  C3Vector made;
  ASSERT_TRUE(marker_named("RASI")->GetDrawnPosition(made));
  EXPECT_TRUE(PumpUntil([&] {
    C3Vector rasi;
    return marker_named("RASI")->GetDrawnPosition(rasi) && rasi.x != made.x &&
           PlacedBetween(*point, *marker_named("RASI"), *marker_named("SACR"));
  })) << "the virtual point stays where it was made while its markers move";

  // A description without SACR, then one with SACR 20 cm lower than before.
  const auto stream = [&](rttesting::FrameStreamSource& other) {
    ASSERT_NO_FATAL_FAILURE(ConnectTo(other));
    ASSERT_TRUE(PumpUntil([&] { return other.frames_sent() > 20; }));
  };
  source_->Stop();
  rttesting::FrameStreamSource without("Pat", {"RASI", "LASI"},
                                       {{{{400.0, 0.0, 1000.0}}, {{-400.0, 0.0, 1000.0}}}}, 50.0);
  ASSERT_NO_FATAL_FAILURE(stream(without));
  without.Stop();
  std::vector<rttesting::FrameStreamSource::Frame> frames(
      2, {{{400.0, 0.0, 1000.0}}, {{-400.0, 0.0, 1000.0}}, {{0.0, -200.0, 1100.0}}});
  for (std::array<double, 3>& p : frames[1]) p[0] += 4.0;
  rttesting::FrameStreamSource lower("Pat", kMarkers, frames, 50.0);
  ASSERT_NO_FATAL_FAILURE(stream(lower));
  EXPECT_TRUE(PumpUntil([&] {
    C3Vector sacr;
    return marker_named("SACR")->GetDrawnPosition(sacr) && std::fabs(sacr.z - 1.1) < 1e-6 &&
           PlacedBetween(*point, *marker_named("RASI"), *marker_named("SACR"));
  })) << "the virtual point is placed by where SACR was before it left the stream";
}

}  // namespace
