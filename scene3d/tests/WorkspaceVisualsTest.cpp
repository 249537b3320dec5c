// The workspace's 3-D visuals without a view: frames from times, the variable colour, the
// camera attachment as visuals leave, equal visuals merged, the tree's record, the mesh visual
// whose node goes, and the tiled floor's tiles and fit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VDataMesh.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VMesh.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRegistry.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dMeshShape.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/tests/KindFixture.h"
#include "units/VUnitManager.h"

namespace {

class WorkspaceVisualsTest : public KindFixture {
 protected:
  // A marker of ten frames at 100 Hz from 0 s, at (i, 0, 1) m in frame i.
  VDataTimeVectors* AddMarker(const std::string& name) {
    VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
    marker->SetName(name);
    const VDouble period(0.1, VUnitManager::Instance().FindUnit("s"));
    const VDouble frames(10);
    marker->SetProperty("TimePeriod", "", &period);
    marker->SetProperty("FrameRange", "", &frames);
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    for (int f = 0; f < 10; ++f)
      marker->AppendValue(std::make_unique<VVector>(f, 0, 1, m), nullptr);
    trial_->AddData(marker.get());
    return marker.get();
  }
};

TEST(WorkspaceFrameTest, FrameOfTime_RoundsHalfUpAndGivesNoFrameBeyondThirtyTwoBits) {
  struct Case {
    double t, rate, start;
    int32_t frame;
  };
  const Case cases[] = {
      {0.0, 100.0, 0.0, 0},
      {0.005, 100.0, 0.0, 1},  // halfway rounds up
      {0.0049, 100.0, 0.0, 0},
      {-0.02, 100.0, 0.0, -2},  // before the start: negative, handed on as it is
      {1.0, 100.0, 0.5, 50},
      {1e12, 100.0, 0.0, VVisualS3d::kNoFrame},
      {-1e12, 100.0, 0.0, VVisualS3d::kNoFrame},
      {std::numeric_limits<double>::quiet_NaN(), 100.0, 0.0, VVisualS3d::kNoFrame},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VVisualS3d::FrameOfTime(c.t, c.rate, c.start), c.frame) << c.t;
  }
}

TEST(WorkspaceFrameTest, VariableColour_RunsFromRedToBlueAndHoldsValuesOutside) {
  const std::pair<double, uint32_t> cases[] = {
      {0.0, 0xFF0000u},  {1.0, 0x0000FFu}, {0.5, 0xFF0000u - 127u * 0xFFFFu},
      {-3.0, 0xFF0000u}, {7.0, 0x0000FFu}, {std::numeric_limits<double>::quiet_NaN(), 0xFF0000u},
  };
  for (auto [value, colour] : cases) {
    EXPECT_EQ(VVisualS3d::VariableColour(value), colour) << value;
    // Green stays 0 whatever the value.
    EXPECT_EQ(VVisualS3d::VariableColour(value) & 0x00FF00u, 0u) << value;
  }
}

TEST_F(WorkspaceVisualsTest, MarkerIsShownOnlyAtFramesItsDataHolds) {
  auto* marker = Add(subject_, new VVisualS3dMarker(AddMarker("LASI"), 0));
  ASSERT_EQ(root_->AttachToScene(scene_.get()), 1);
  ASSERT_NE(marker->GetAppearance(), nullptr);

  const std::pair<double, bool> times[] = {{0.03, true},  {-0.5, false},  {0.5, false},
                                           {1e12, false}, {-1e12, false}, {0.09, true}};
  for (auto [t, shown] : times) {
    root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(t));
    EXPECT_EQ(marker->IsPlaced(), shown) << t;
  }
  C3Vector position;
  ASSERT_TRUE(marker->GetDrawnPosition(position));
  EXPECT_DOUBLE_EQ(position.x, 9.0);
  EXPECT_DOUBLE_EQ(VVisualS3d::GetSharedTime(), 0.09);
}

TEST_F(WorkspaceVisualsTest, CameraVisualIsForgottenWhenItsVisualIsRemovedOrGoes) {
  VDataTimeVectors* data = AddMarker("LASI");
  auto attach = [&](VVisualS3d* visual) {
    visual->SetSelected(1);
    Choose(VVisualS3d::kCommandAttachCamera);
    visual->SetSelected(0);
    return root_->GetCameraVisual() == visual;
  };

  // "Remove" on the carrier.
  auto* first = Add(subject_, new VVisualS3dMarker(data, 0));
  root_->AttachToScene(scene_.get());
  ASSERT_TRUE(attach(first));
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.02));
  EXPECT_TRUE(root_->GetCameraTarget().IsSet());
  first->SetSelected(1);
  Choose(VVisualS3d::kCommandRemove);
  EXPECT_TRUE(first->IsRemoved());
  EXPECT_EQ(root_->GetCameraVisual(), nullptr);
  EXPECT_FALSE(root_->GetCameraTarget().IsSet());

  // Taken out of the tree while someone else still holds it.
  auto* second = Add(subject_, new VVisualS3dStick(data, AddMarker("RASI"), 0));
  ASSERT_TRUE(attach(second));
  second->AddRef();
  subject_->RemoveChild(second);
  EXPECT_EQ(root_->GetCameraVisual(), nullptr);
  second->Release();

  // Its whole subject goes.
  auto* third = Add(subject_, new VVisualS3dMarker(AddMarker("LKNE"), 0));
  ASSERT_TRUE(attach(third));
  root_->RemoveChild(subject_);
  subject_ = nullptr;
  EXPECT_EQ(root_->GetCameraVisual(), nullptr);

  // A visual outside the tree never carries the camera.
  auto* loose = new VVisualS3dMarker(data, 0);
  root_->SetCameraVisual(loose);
  EXPECT_EQ(root_->GetCameraVisual(), nullptr);
  loose->Release();
}

TEST_F(WorkspaceVisualsTest, AnEqualVisualJoinsTheOneThereAndBringsItBack) {
  VDataTimeVectors* data = AddMarker("LASI");
  auto* marker = Add(subject_, new VVisualS3dMarker(data, 0));

  // Without children the newcomer adds nothing; the creator's reference is all it has.
  auto* twin = new VVisualS3dMarker(data, 0);
  EXPECT_EQ(subject_->AddChild(twin), 0);
  EXPECT_EQ(twin->GetParentVisual(), nullptr);
  twin->Release();
  EXPECT_EQ(subject_->GetChildCount(), 1);
  EXPECT_EQ(subject_->ChildAt(0), marker);

  // A removed group comes back when an equal one is added.
  auto* group = Add(subject_, new VVisualS3d(nullptr, 0));
  group->SetName("Sticks");
  group->SetSelected(1);
  Choose(VVisualS3d::kCommandRemove);
  ASSERT_TRUE(group->IsRemoved());
  auto* again = new VVisualS3d(nullptr, 0);
  again->SetName("Sticks");
  subject_->AddChild(again);
  again->Release();
  EXPECT_FALSE(group->IsRemoved());
  EXPECT_EQ(subject_->GetChildCount(), 2);

  // A subject of the same name hands its children to the one there.
  auto* walk = new VVisualS3dSubject("Walk");
  Add(walk, new VVisualS3dMarker(AddMarker("RASI"), 0));
  EXPECT_EQ(root_->AddChild(walk), 1);
  walk->Release();
  EXPECT_EQ(root_->GetChildCount(), 1);
  EXPECT_EQ(subject_->GetChildCount(), 3);
}

// The kinds come from the pane's Hide Objects submenu, which the pane builds from the kinds its
// tree holds and whose choice it hands to the tree: the tree's answer to a kind is tested here.
TEST_F(WorkspaceVisualsTest, HidingAKindFollowsTheFirstVisualOfThatKindReached) {
  auto* first = Add(subject_, new VVisualS3dMarker(AddMarker("LASI"), 0));
  auto* second = Add(subject_, new VVisualS3dMarker(AddMarker("RASI"), 0));
  auto* stick = Add(subject_, new VVisualS3dStick(first->GetData(), second->GetData(), 0));
  second->SetVisible(false);
  const uint32_t markers = first->GetKindNameId();
  EXPECT_EQ(root_->OnCommand(markers, 0), 1);
  EXPECT_FALSE(first->IsVisible());
  EXPECT_FALSE(second->IsVisible());
  EXPECT_TRUE(stick->IsVisible());
  EXPECT_EQ(root_->OnCommand(markers, 0), 1);
  EXPECT_TRUE(first->IsVisible());
  EXPECT_TRUE(second->IsVisible());
  // No visual of the kind: nothing handled.
  EXPECT_EQ(root_->OnCommand(VVisualS3d::kLastKindNameId, 0), 0);
}

TEST_F(WorkspaceVisualsTest, RecordRebuildsTheTreeItsDataAndTheCamera) {
  VDataTimeVectors* a = AddMarker("LASI");
  VDataTimeVectors* b = AddMarker("RASI");
  subject_->MoveBy(100, 200, 0);
  auto* marker = Add(subject_, new VVisualS3dMarker(a, 0));
  auto* stick = Add(subject_, new VVisualS3dStick(a, b, 0));
  stick->SetStyle(2);
  marker->SetDrawMode(0);
  marker->SetSelected(1);
  Choose(VVisualS3d::kCommandAttachCamera);
  marker->SetSelected(0);
  const std::string bytes = Write(*root_);

  auto* read = new VVisualS3d(nullptr, 0);
  // A child that the record does not hold goes.
  Add(read, new VVisualS3dTrajectory(nullptr, 0));
  Read(*read, bytes);
  ASSERT_EQ(read->GetChildCount(), 1);
  auto* subject = dynamic_cast<VVisualS3dSubject*>(read->ChildAt(0));
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->GetName(), "Walk");
  EXPECT_DOUBLE_EQ(subject->GetPosition().x, 0.1);
  EXPECT_DOUBLE_EQ(subject->GetPosition().y, 0.2);
  ASSERT_EQ(subject->GetChildCount(), 2);
  auto* read_marker = dynamic_cast<VVisualS3dMarker*>(subject->ChildAt(0));
  auto* read_stick = dynamic_cast<VVisualS3dStick*>(subject->ChildAt(1));
  ASSERT_NE(read_marker, nullptr);
  ASSERT_NE(read_stick, nullptr);
  EXPECT_EQ(read_marker->GetData(), a);
  EXPECT_EQ(read_marker->GetDrawMode(), 0);
  EXPECT_EQ(read_stick->GetEndB(), b);
  EXPECT_EQ(read_stick->GetStyle(), 2);
  EXPECT_EQ(read->GetCameraVisual(), read_marker);

  // Reading again reuses the children in place.
  Read(*read, bytes);
  EXPECT_EQ(read->ChildAt(0), subject);
  EXPECT_EQ(subject->ChildAt(0), read_marker);
  read->Release();
}

TEST_F(WorkspaceVisualsTest, RecordRefusesMoreChildrenThanItCanCount) {
  // A group that holds one child more than the record's 16-bit count.
  class CrowdedGroup : public VVisualS3d {
   public:
    CrowdedGroup() : VVisualS3d(nullptr, 0) {}
    int32_t GetChildCount() const override { return 0x10000; }
  };
  auto* crowded = Add(subject_, new CrowdedGroup);
  crowded->SetName("Markers");
  std::string text;
  try {
    Write(*root_);
  } catch (const VStreamError& error) {
    text = error.GetText();
  }
  EXPECT_NE(text.find("\"Markers\" holds 65536"), std::string::npos) << text;
  // One fewer is written.
  subject_->RemoveChild(crowded);
  EXPECT_FALSE(Write(*root_).empty());
}

TEST_F(WorkspaceVisualsTest, MeshVisualForgetsAMeshNodeThatGoes) {
  auto shape = std::make_unique<CS3dMeshShape>(3, 1);
  VRef<VDataMesh> mesh = MakeRef<VDataMesh>(std::make_unique<VMesh>("Femur", std::move(shape)));
  auto* visual = Add(subject_, new VVisualS3dMesh(mesh.get()));
  root_->AttachToScene(scene_.get());
  ASSERT_NE(visual->GetAppearance(), nullptr);
  mesh.reset();
  EXPECT_EQ(visual->GetMeshData(), nullptr);
  EXPECT_EQ(visual->GetAppearance(), nullptr);
  // With nothing to show it leaves its subject at the next attachment.
  root_->AttachToScene(scene_.get());
  EXPECT_EQ(subject_->GetChildCount(), 0);
}

TEST_F(WorkspaceVisualsTest, FloorTilesStayWhereTheyWereAndNewOnesFillTheCheckerboard) {
  auto* floor = new VTiledFloor(1.0, 1.0, 0, 0);
  scene_->AddNode(floor);
  floor->Resize(2, 2);
  EXPECT_EQ(floor->GetTileCount(), 2u);
  ASSERT_NE(floor->GetTile(0, 1), nullptr);
  ASSERT_NE(floor->GetTile(1, 0), nullptr);
  EXPECT_EQ(floor->GetTile(0, 0), nullptr);
  EXPECT_DOUBLE_EQ(floor->GetTile(0, 1)->GetTransform().Translation().x, -0.5);
  EXPECT_DOUBLE_EQ(floor->GetTile(0, 1)->GetTransform().Translation().y, 0.5);
  EXPECT_DOUBLE_EQ(floor->GetPlate()->GetSize().x, 2.0);

  CS3dCuboid* kept = floor->GetTile(1, 0);
  floor->Resize(3, 2);
  EXPECT_EQ(floor->GetTile(1, 0), kept);
  EXPECT_DOUBLE_EQ(kept->GetTransform().Translation().x, 0.0);
  ASSERT_NE(floor->GetTile(2, 1), nullptr);
  EXPECT_DOUBLE_EQ(floor->GetTile(2, 1)->GetTransform().Translation().x, 1.0);
  EXPECT_EQ(floor->GetTileCount(), 3u);

  floor->Resize(0, 5);
  EXPECT_EQ(floor->GetCountX(), 0);
  EXPECT_EQ(floor->GetCountY(), 0);
  EXPECT_EQ(floor->GetTileCount(), 0u);

  // However large the request, the tiles stay bounded.
  floor->Resize(60000, 60000);
  EXPECT_EQ(floor->GetCountX(), VTiledFloor::kMaxTiles);
  EXPECT_EQ(floor->GetCountY(), VTiledFloor::kMaxTiles);
}

TEST_F(WorkspaceVisualsTest, FloorFitCoversTheBoxInWholeTilesAndIgnoresWhatItCannotPlace) {
  auto* floor = new VTiledFloor(1.0, 1.0, 0, 0);
  scene_->AddNode(floor);
  floor->Resize(2, 2);

  // Data on a tile boundary takes no extra tile.
  floor->Fit({0.0, 0.0, 0.0}, {2.0, 0.5, 1.0});
  EXPECT_EQ(floor->GetCountX(), 3);
  EXPECT_EQ(floor->GetCountY(), 2);
  EXPECT_DOUBLE_EQ(floor->GetTransform().Translation().x, 0.5);

  // A smaller box keeps the floor; a box that is not finite changes nothing.
  floor->Fit({0.2, 0.2, 0.0}, {0.4, 0.4, 0.0});
  EXPECT_EQ(floor->GetCountX(), 3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  floor->Fit({nan, 0.0, 0.0}, {5.0, 5.0, 0.0});
  floor->Fit({0.0, 0.0, 0.0}, {std::numeric_limits<double>::infinity(), 0.5, 0.0});
  EXPECT_EQ(floor->GetCountX(), 3);
  EXPECT_EQ(floor->GetCountY(), 2);

  // A box far beyond the floor's limit gets the largest floor, not a wrapped count.
  floor->Fit({-1e6, -1e6, 0.0}, {1e6, 70000.0, 0.0});
  EXPECT_EQ(floor->GetCountX(), VTiledFloor::kMaxTiles);
  EXPECT_EQ(floor->GetCountY(), VTiledFloor::kMaxTiles);
}

}  // namespace
