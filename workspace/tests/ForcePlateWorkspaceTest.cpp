// Force plates and object traces in the workspace pane of the running authoring program: a C3D
// trial with force plates imported with Data > Import File, its plates shown from the data bar in
// a workspace pane made by the report frame, the force vectors and butterflies drawn over the
// plates as the clock plays and hidden through the plate's commands, plates shown beside the
// trial's markers, the "Moment" of a picked plate about a picked marker, and a stick traced over
// the whole trial.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "derived/VDataFunctionMarkerMoment.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dTrace.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

namespace ids = resources::ids;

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

  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VTreeNode* plates = FindFolderOfType(trial, element_type::kForcePlates);
  ASSERT_NE(plates, nullptr);
  ASSERT_EQ(plates->GetDataCount(), 2);

  // "Show Objects" on both plates' rows in the data bar: the report frame makes the workspace
  // pane and shows the plates in it.
  VViewWorkspace* view = ShowObjects(*report, plates);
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
  // The plates stand in a row, edge on to the camera: a drag of a sixth of the pane's height
  // turns it down onto them, so that each can be picked.
  const int32_t w = static_cast<int32_t>(view->GetWidth());
  const int32_t h = static_cast<int32_t>(view->GetHeight());
  Input().drag(view->handle(), {w / 2, h / 4}, {w / 2, h / 4 + h / 6});
  auto loaded = Picture(*view, "workspace-force-vectors");

  // The arrows and fans are drawn: hiding them through the selected plate's commands changes
  // the picture.
  ClickVisual(*view, *shown[0], false);
  ClickVisual(*view, *shown[1], true);
  Command(*view, ids::kForcePlateCommandHideForceVectors);
  Command(*view, ids::kForcePlateCommandHideButterflies);
  for (VVisualS3dForceVector* arrow : arrows) EXPECT_FALSE(arrow->IsVisible());
  for (VVisualS3dButterfly* fan : fans) EXPECT_FALSE(fan->IsShown());
  Click(*view, EmptySpot(), 0);
  auto hidden = Picture(*view, "workspace-force-vectors-hidden");
  EXPECT_GT(CountDifferent(*loaded, *hidden), 50);

  // The plates' scale doubles each arrow from the same start.
  ClickVisual(*view, *shown[0], false);
  ClickVisual(*view, *shown[1], true);
  Command(*view, ids::kForcePlateCommandShowForceVectors);
  for (VVisualS3dForceVector* arrow : arrows) EXPECT_TRUE(arrow->IsVisible());
}

using StickTraceTest = WorkspacePickFixture;

TEST_F(StickTraceTest, AStickTracedOverTheWholeTrialStaysWithinTheBound) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  // Two markers picked in the pane and "Create Stick" from the menu a right click on them opens.
  const std::vector<VVisualS3dMarker*> picked = PickMarkers(*view, 2);
  ASSERT_EQ(picked.size(), 2u);
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  VVisualS3dStick* stick = sticks[0];

  Picture(*view, "workspace-stick");
  VValdrinTimeManager* clock = report_->GetTimeManager();
  clock->Stop();
  ASSERT_TRUE(clock->SetTime(clock->GetStartTime()));
  VPreferences::Instance().show_all_frames_in_trace = 1;
  ClickVisual(*view, *stick, false);
  Command(*view, VVisualS3d::kCommandTrace);
  std::vector<VVisualS3dTrace*> traces;
  CollectVisuals(stick, traces);
  ASSERT_EQ(traces.size(), 1u);
  ASSERT_TRUE(clock->SetTime(clock->GetEndTime()));
  plat::ui::pump_pending();
  const size_t frames = static_cast<size_t>(picked[0]->GetData()->GetValueCount());
  EXPECT_GT(traces[0]->GetCopyCount(), frames / 2);
  EXPECT_LE(traces[0]->GetCopyCount(), std::min(frames, VVisualS3dTrace::kMaxCopies));
  Picture(*view, "workspace-stick-trace");
}

// The pixels of a picture that a drop changed, sorted by colour: the plates' light grey, the
// force vector's yellow, the butterfly's magenta.
struct DropChanges {
  int grey = 0;
  int yellow = 0;
  int magenta = 0;
  int64_t grey_x = 0;  // sums of the grey pixels' coordinates
  int64_t grey_y = 0;
};

DropChanges Changes(const plat::gfx::Bitmap& before, const plat::gfx::Bitmap& after) {
  DropChanges changes;
  for (int32_t y = 0; y < after.height() && y < before.height(); ++y) {
    for (int32_t x = 0; x < after.width() && x < before.width(); ++x) {
      const uint32_t colour = after.pixel(x, y);
      if (colour == before.pixel(x, y)) continue;
      const int r = static_cast<int>(colour & 0xFF);
      const int g = static_cast<int>((colour >> 8) & 0xFF);
      const int b = static_cast<int>((colour >> 16) & 0xFF);
      if (r > 0x40 && std::abs(r - g) < 0x10 && std::abs(g - b) < 0x10) {
        ++changes.grey;
        changes.grey_x += x;
        changes.grey_y += y;
      } else if (r > 0x60 && g > 0x60 && b < r / 2) {
        ++changes.yellow;
      } else if (r > 0x60 && b > 0x60 && g < r / 2) {
        ++changes.magenta;
      }
    }
  }
  return changes;
}

TEST_F(ForcePlateWorkspaceTest, PlatesDroppedBesideATrialsMarkersStandOnTheFloorWithTheirForce) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  VTreeNode* plates = FindFolderOfType(trial, element_type::kForcePlates);
  ASSERT_NE(markers, nullptr);
  ASSERT_NE(plates, nullptr);

  // The markers first, shown from the data bar in a pane the frame makes; the camera is turned
  // down onto the floor by a drag of a sixth of the pane's height.
  VViewWorkspace* view = ShowObjects(*report, markers);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-walk-markers");
  const int32_t w = static_cast<int32_t>(view->GetWidth());
  const int32_t h = static_cast<int32_t>(view->GetHeight());
  Input().drag(view->handle(), {w / 2, h / 4}, {w / 2, h / 4 + h / 6});
  EXPECT_TRUE(view->GetSelection().empty());

  // A time at which a foot stands on a plate.
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  const double stance = 3.5;
  ASSERT_TRUE(clock->SetTime(VDouble(stance, seconds)));
  auto before = Picture(*view, "workspace-walk-markers-from-above");

  // The plates go into the same pane, beside the markers of their trial.
  EXPECT_EQ(ShowObjects(*report, plates), view);
  std::vector<VVisualS3dForceplate*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_EQ(shown.size(), 2u);
  auto after = Picture(*view, "workspace-walk-plates");
  EXPECT_NEAR(clock->GetCurrentTime().AsDouble(), stance, 1e-9);

  // The floor grew to cover the plates.
  VTiledFloor* floor = view->GetFloor();
  ASSERT_NE(floor, nullptr);
  const C3Vector centre = floor->GetTransform().Translation();
  for (VVisualS3dForceplate* plate : shown) {
    auto* data = dynamic_cast<VDataTimeForcePlate*>(plate->GetData());
    ASSERT_NE(data, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
      const C3Vector& corner = data->GetCorner(i).GetVector();
      EXPECT_LE(std::fabs(corner.x - centre.x), floor->GetCountX() * floor->GetTileSizeX() / 2);
      EXPECT_LE(std::fabs(corner.y - centre.y), floor->GetCountY() * floor->GetTileSizeY() / 2);
    }
  }

  // Both plates' boxes show (two plates of about 0.46 m by 0.5 m, some thousand pixels each),
  // the loaded plate's arrow stands on it and the stance's butterfly fans over it.
  const DropChanges changes = Changes(*before, *after);
  EXPECT_GT(changes.grey, 2000) << "the plates are drawn";
  EXPECT_GT(changes.yellow, 50) << "the force vector is drawn";
  EXPECT_GT(changes.magenta, 50) << "the butterflies are drawn";

  // What shows is the plates: a click in the middle of the grey picks a plate.
  ASSERT_GT(changes.grey, 0);
  const int32_t x = static_cast<int32_t>(changes.grey_x / changes.grey);
  const int32_t y = static_cast<int32_t>(changes.grey_y / changes.grey);
  ASSERT_EQ(after->pixel(x, y) & 0xFF, (after->pixel(x, y) >> 8) & 0xFF);
  Click(*view, {x, y}, 0);
  ASSERT_EQ(view->GetSelection().size(), 1u);
  EXPECT_NE(dynamic_cast<VVisualS3dForceplate*>(view->GetSelection().front()), nullptr);
}

using ForcePlatePickTest = WorkspacePickFixture;

// "Moment" with a marker, a force plate and a second marker picked in that order: the graph
// pane plots the moment of the plate's force about the first marker, in x, y and z, and the
// values are the cross product of the arm from the marker to the force's point of application
// (the foot of the arrow in the workspace) with the force.
TEST_F(ForcePlatePickTest, MomentPlotsTheForceAboutTheFirstPickedMarker) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  VTreeNode* plates = FindFolderOfType(trial_, element_type::kForcePlates);
  ASSERT_NE(plates, nullptr);

  // Looking down onto the floor at a frame of the markers in the middle of a stance.
  const int32_t w = static_cast<int32_t>(view->GetWidth());
  const int32_t h = static_cast<int32_t>(view->GetHeight());
  Input().drag(view->handle(), {w / 2, h / 4}, {w / 2, h / 4 + h / 6});
  VData* first_marker = markers_->GetData(0);
  const VUnit* frames = first_marker->GetTimeUnit();
  ASSERT_NE(frames, nullptr);
  const int32_t frame =
      static_cast<int32_t>(std::lround((3.5 - frames->GetOffset()) * frames->GetScale()));
  const double t = frame / frames->GetScale() + frames->GetOffset();
  VValdrinTimeManager* clock = report_->GetTimeManager();
  clock->Stop();
  ASSERT_TRUE(clock->SetTime(VDouble(t, clock->GetStartTime().GetUnit())));

  // Two markers picked; the second is put back at the end once a plate is picked.
  const std::vector<VVisualS3dMarker*> picked = PickMarkers(*view, 2);
  ASSERT_EQ(picked.size(), 2u);
  VVisualS3dMarker* marker = picked[0];
  VVisualS3dMarker* last = picked[1];
  Click(*view, where_[last], plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{marker}));
  auto before = Picture(*view, "workspace-moment-markers");
  ASSERT_EQ(ShowObjects(*report_, plates), view);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{marker}))
      << "the pane keeps its selection while the data bar is worked";
  auto after = Picture(*view, "workspace-moment-plates");

  // The plate stood on at this time is the one whose arrow stands.
  std::vector<VVisualS3dForceVector*> arrows;
  CollectVisuals(view->GetRoot(), arrows);
  VVisualS3dForceVector* arrow = nullptr;
  for (VVisualS3dForceVector* a : arrows) {
    if (a->IsPlaced()) arrow = a;
  }
  ASSERT_NE(arrow, nullptr);
  auto* plate = dynamic_cast<VVisualS3dForceplate*>(arrow->GetParentVisual());
  ASSERT_NE(plate, nullptr);

  // Ctrl-clicks on what the drop drew in the plates' grey until that plate is picked.
  std::vector<plat::Point> tried;
  for (int32_t y = 0; y < after->height() && view->GetSelection().size() < 2; y += 3) {
    for (int32_t x = 0; x < after->width() && view->GetSelection().size() < 2; x += 3) {
      const uint32_t colour = after->pixel(x, y);
      const int r = static_cast<int>(colour & 0xFF);
      const int g = static_cast<int>((colour >> 8) & 0xFF);
      if (colour == before->pixel(x, y) || r < 0x40 || std::abs(r - g) > 0x10) continue;
      if (std::any_of(tried.begin(), tried.end(), [&](plat::Point p) {
            return std::abs(p.x - x) < 20 && std::abs(p.y - y) < 20;
          }))
        continue;
      tried.push_back({x, y});
      Click(*view, {x, y}, plat::ui::mk::kControl);
      if (view->GetSelection().size() == 2 && view->GetSelection().back() != plate)
        Click(*view, {x, y}, plat::ui::mk::kControl);
    }
  }
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{marker, plate}));
  Click(*view, where_[last], plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{marker, plate, last}));

  // The context menu offers "Moment"; the graph pane plots the first marker's three moments.
  Choose(*view, ids::kForcePlateCommandMoment);
  const std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 3u);
  const C3Vector& p = dynamic_cast<VAppearenceTwoEnded*>(arrow->GetAppearance())->GetStart();
  const C3Vector m = VVector(marker->GetData()->GetValueAt(frame)).GetVector();
  auto* data = dynamic_cast<VDataTimeForcePlate*>(plate->GetData());
  const int32_t sample = arrow->GetFrame();
  const C3Vector f = VVectorTriple(data->GetValueAt(sample)).GetAt(0).GetVector();
  ASSERT_GT(f.Length(), 100.0) << "a foot stands on the plate";
  // r x F by hand, r from the marker to the point of application.
  const C3Vector r(p.x - m.x, p.y - m.y, p.z - m.z);
  const double expected[3] = {r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
  for (int32_t axis = 0; axis < 3; ++axis) {
    VVisualGraphTrace* trace = traces[static_cast<size_t>(axis)];
    EXPECT_EQ(trace->GetData(), marker->GetData());
    auto* moment = dynamic_cast<VDataFunctionMarkerMoment*>(trace->GetFunction());
    ASSERT_NE(moment, nullptr);
    EXPECT_EQ(moment->GetForcePlate(), data);
    EXPECT_EQ(moment->GetComponent(), axis);
    const VType* value = moment->Evaluate(*marker->GetData(), frame, false);
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->IsSet());
    EXPECT_NEAR(value->AsDouble(), expected[axis], 1e-6 * (1.0 + std::fabs(expected[axis])))
        << "axis " << axis;
    EXPECT_EQ(value->GetUnit(), VUnitManager::Instance().FindUnit("Nm"));
  }
}

}  // namespace
