// Cameras, lights and scenes: the orbit about the target, the stored state, the headlight and
// the target marker, lights' colour and strength, and a scene drawn and picked through a camera.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Engine.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dDiamond.h"
#include "scene3d/CS3dLight.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

using plat::rm3d::Call;
namespace seam = plat::rm3d::seam;
constexpr double kDegree = 0.017453292519444445;

class SceneCameraTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    scene = std::make_unique<CS3dScene>();
    plat::rm3d::Display* display = S3dSingleton::GetDirectDraw();
    surface = display->create_offscreen_surface({32, 32});
    device = S3dSingleton::GetRetainedMode()->create_device_from_surface(display, surface.get());
  }
  void TearDown() override {
    scene.reset();
    device.reset();
    surface.reset();
    SceneFixture::TearDown();
  }

  // A camera on the whole surface, attached under the scene's root (owned by the scene).
  CS3dCamera* AddCamera() {
    auto* camera = new CS3dCamera({device.get(), scene.get(), 0, 0, 32, 32});
    scene->AttachNode(camera);
    return camera;
  }

  // A cube of side 1 about the origin, flat lit, in the colour.
  CS3dPolygonalShape* AddCube(uint32_t colour) {
    auto* cube = new CS3dPolygonalShape(8, 6);
    const C3Vector corners[8] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                                 {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
    cube->SetVertices(0, 8, corners);
    static constexpr std::array<int32_t, 30> kFaces = {0, 1, 2, 3, -1, 4, 7, 6, 5, -1,
                                                       0, 4, 5, 1, -1, 1, 5, 6, 2, -1,
                                                       2, 6, 7, 3, -1, 3, 7, 4, 0, -1};
    cube->SetFaces(6, kFaces);
    cube->GenerateNormals();
    cube->SetColour(colour, -1);
    cube->SetDrawMode(2, -1);
    scene->AddNode(cube);
    return cube;
  }

  plat::Color Pixel(int x, int y) { return surface->bitmap()->pixel(x, y); }

  plat::rm3d::Ref<plat::rm3d::Surface> surface;
  plat::rm3d::Ref<plat::rm3d::Device> device;
  std::unique_ptr<CS3dScene> scene;
};

TEST_F(SceneCameraTest, AFreshCameraStandsTenBackFacingTheOrigin) {
  CS3dCamera* camera = AddCamera();
  EXPECT_TRUE(camera->IsType("CS3dCamera"));
  const C3Matrix& t = camera->GetTransform();
  EXPECT_EQ(t[3], C3Vector(0, -10, 0));
  EXPECT_TRUE(C3Matrix(t[0], t[1], t[2], C3Vector()).IsIdentity());
  EXPECT_TRUE(camera->IsPerspective());
  EXPECT_DOUBLE_EQ(camera->GetField(), 0.05f);
  ASSERT_NE(camera->GetViewport(), nullptr);
  EXPECT_FLOAT_EQ(camera->GetViewport()->front(), 0.1f);
  EXPECT_FLOAT_EQ(camera->GetViewport()->back(), 100.0f);
  EXPECT_FALSE(camera->IsTargetShown());
  EXPECT_FALSE(camera->IsHeadlightOn());
  EXPECT_NEAR(camera->GetViewAngle(), 2 * std::atan(0.25) * 57.29577951471995, 1e-4);
  // Attached under the root, but not part of the scene's picking.
  EXPECT_EQ(camera->GetScene(), nullptr);
  EXPECT_EQ(scene->GetNodeCount(), 1);
}

TEST_F(SceneCameraTest, YawWrapsPitchStopsAtItsLimitAndDistanceStaysInRange) {
  CS3dCamera* camera = AddCamera();
  camera->Yaw(370);
  EXPECT_NEAR(camera->GetYaw(), 10 * kDegree, 1e-12);
  camera->Yaw(-20);
  EXPECT_NEAR(camera->GetYaw(), 350 * kDegree, 1e-12);
  camera->Pitch(100);
  EXPECT_EQ(camera->GetPitch(), 89 * kDegree);
  camera->Pitch(-300);
  EXPECT_EQ(camera->GetPitch(), -89 * kDegree);
  camera->SetDistance(0.05);
  EXPECT_EQ(camera->GetDistance(), 0.1);
  camera->SetDistance(500);
  EXPECT_EQ(camera->GetDistance(), 100.0);
  EXPECT_NEAR(camera->GetEyeDistance(), 100.0, 1e-9);

  // A quarter turn of yaw puts the camera on the positive x axis, still facing the target.
  CS3dCamera* turned = AddCamera();
  turned->SetTarget(C3Vector(1, 2, 3));
  turned->Yaw(90);
  EXPECT_NEAR(turned->GetTransform()[3].x, 1 + 10, 1e-9);
  EXPECT_NEAR(turned->GetTransform()[3].y, 2, 1e-9);
  EXPECT_NEAR(turned->GetTransform()[1].x, -1, 1e-9);  // the view axis points back at it
  // The marker follows the target, a little below it.
  EXPECT_NEAR(turned->GetTargetMarker()->GetTransform()[3].z, 3 - 0.025, 1e-12);
}

TEST_F(SceneCameraTest, PanMovesTheTargetAgainstTheCamerasRightAndUp) {
  CS3dCamera* camera = AddCamera();
  camera->Pan(1, 0);
  EXPECT_EQ(camera->GetTarget(), C3Vector(-1, 0, 0));
  camera->Pan(0, 1);
  EXPECT_EQ(camera->GetTarget(), C3Vector(-1, 0, -1));
}

TEST_F(SceneCameraTest, FrontAndBackMoveTheRangeAndPullTheCameraIn) {
  CS3dCamera* camera = AddCamera();
  camera->SetBack(5);
  EXPECT_EQ(camera->GetDistance(), 5.0);
  EXPECT_FLOAT_EQ(camera->GetViewport()->back(), 5.0f);
  camera->SetFront(6);
  EXPECT_EQ(camera->GetMinimumDistance(), 6.0);
  // The front beyond the eye: the distance is taken to it and clamped by the back.
  EXPECT_EQ(camera->GetDistance(), 5.0);
}

TEST_F(SceneCameraTest, AStateCarriesPlacementProjectionAndFieldToAnotherCamera) {
  CS3dCamera* first = AddCamera();
  first->SetTarget(C3Vector(1, 1, 0));
  first->Yaw(30);
  first->Pitch(20);
  first->SetDistance(4);
  first->SetPerspective(false);
  first->SetField(0.2);
  first->ShowTarget(true);
  first->SetHeadlight(true);
  const CS3dCameraState state = first->GetState();
  EXPECT_EQ(state.target_shown, 1);
  EXPECT_EQ(state.headlight_on, 1);
  EXPECT_EQ(state.perspective, 0);

  CS3dCamera* second = AddCamera();
  second->SetState(state);
  EXPECT_EQ(second->GetTransform(), first->GetTransform());
  EXPECT_FALSE(second->IsPerspective());
  EXPECT_EQ(second->GetViewport()->projection(), plat::rm3d::Projection::kOrthographic);
  EXPECT_DOUBLE_EQ(second->GetField(), 0.2f);
  EXPECT_TRUE(second->IsTargetShown());
  EXPECT_TRUE(second->IsHeadlightOn());

  // A state with the marker hidden and the headlight off takes neither away.
  CS3dCameraState hidden = state;
  hidden.target_shown = 0;
  hidden.headlight_on = 0;
  hidden.field = 0;
  second->SetState(hidden);
  EXPECT_TRUE(second->IsTargetShown());
  EXPECT_TRUE(second->IsHeadlightOn());
  EXPECT_DOUBLE_EQ(second->GetField(), 0.2f);
}

TEST_F(SceneCameraTest, TheTargetMarkerIsShownOnceAndGoesWithItsCamera) {
  CS3dCamera* camera = AddCamera();
  camera->ShowTarget(true);
  camera->ShowTarget(true);
  EXPECT_EQ(scene->GetNodeCount(), 2);
  EXPECT_FALSE(camera->GetTargetMarker()->IsPickable());
  camera->ShowTarget(false);
  EXPECT_EQ(scene->GetNodeCount(), 1);
  camera->ShowTarget(true);
  EXPECT_TRUE(scene->DeleteNode(camera));
  EXPECT_EQ(scene->GetNodeCount(), 0);
}

TEST_F(SceneCameraTest, ViewAngleAndFieldFollowEachOther) {
  CS3dCamera* camera = AddCamera();
  camera->SetViewAngle(90);
  EXPECT_NEAR(camera->GetField(), 0.2, 1e-6);
  EXPECT_NEAR(camera->GetViewAngle(), 90.0, 1e-4);
  camera->ChangeField(-0.1);
  EXPECT_NEAR(camera->GetField(), 0.1, 1e-6);
  camera->ChangeField(-1);  // would not be above 0
  EXPECT_NEAR(camera->GetField(), 0.1, 1e-6);
  camera->SetViewAngle(0);
  EXPECT_NEAR(camera->GetField(), 0.1, 1e-6);
}

TEST_F(SceneCameraTest, LightsTakeColourAndAPositiveStrength) {
  CS3dPointLight point;
  ASSERT_NE(point.GetLight(), nullptr);
  EXPECT_EQ(point.GetFrame()->lights().size(), 1u);
  point.SetIntensity(0.5);
  EXPECT_FLOAT_EQ(point.GetLight()->constant_attenuation(), 2.0f);
  ExpectError("CS3dLight::SetColour() - Intensity should be a positive fraction.");
  point.SetIntensity(0);
  EXPECT_FLOAT_EQ(point.GetLight()->constant_attenuation(), 2.0f);
  point.SetColour(0x00FF0000, -1);
  EXPECT_FLOAT_EQ(point.GetLight()->color().b, 1.0f);
  EXPECT_FLOAT_EQ(point.GetLight()->color().r, 0.0f);

  // A colour the platform refuses loses the light for good.
  seam::fail_next(Call::kSetLightColor);
  ExpectError("CS3dPointLight::CS3dPointLight() - SetColorRGB()");
  point.SetColour(1, -1);
  EXPECT_EQ(point.GetLight(), nullptr);
  EXPECT_TRUE(point.GetFrame()->lights().empty());
  ExpectError("CS3dLight::SetColour() - NoLight()");
  point.SetIntensity(1);

  seam::fail_next(Call::kCreateLight);
  ExpectError("CS3dDirectionalLight::CS3dDirectionalLight() - CreateLightRGB()");
  CS3dDirectionalLight failed;
  EXPECT_EQ(failed.GetLight(), nullptr);

  CS3dDirectionalLight sun;
  EXPECT_TRUE(sun.IsType("CS3dDirectionalLight"));
  sun.SetDirection(0, 1, -1);
  const C3Vector along = sun.GetTransform()[1];
  EXPECT_NEAR(along.y, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(along.z, -std::sqrt(0.5), 1e-12);
}

TEST_F(SceneCameraTest, TheSceneIsDrawnLitThroughTheCamera) {
  CS3dCamera* camera = AddCamera();
  AddCube(0x000000FF);  // red
  S3dSingleton::GetRetainedMode()->tick(1.0f);
  // Without a light a lit face is black; the headlight shines along the view.
  EXPECT_EQ(Pixel(16, 16), plat::rgb(0, 0, 0));
  camera->SetHeadlight(true);
  S3dSingleton::GetRetainedMode()->tick(1.0f);
  EXPECT_EQ(Pixel(16, 16), plat::rgb(255, 0, 0));
  EXPECT_EQ(Pixel(0, 0), plat::rgb(0, 0, 0));
  // A white point light behind the camera at half strength: the face it meets head on.
  camera->SetHeadlight(false);
  auto* lamp = new CS3dPointLight;
  lamp->SetPosition(0, -20, 0);
  lamp->SetIntensity(0.5);
  scene->AddNode(lamp);
  S3dSingleton::GetRetainedMode()->tick(1.0f);
  EXPECT_EQ(Pixel(16, 16), plat::rgb(128, 0, 0));
  // Seen from above: the top of the cube, turned away from the light, is dark.
  camera->Pitch(-60);
  S3dSingleton::GetRetainedMode()->tick(1.0f);
  EXPECT_EQ(Pixel(16, 16), plat::rgb(0, 0, 0));
}

TEST_F(SceneCameraTest, PicksFindThePickablePrimitivesHit) {
  CS3dCamera* camera = AddCamera();
  CS3dPolygonalShape* cube = AddCube(0x00FFFFFF);
  camera->ShowTarget(true);  // the marker sits inside the cube but is never picked

  CS3dObjectList list;
  list.Clear();
  ASSERT_TRUE(camera->Pick(16, 16, list));
  EXPECT_EQ(scene->CollectPicks(list), 1);
  EXPECT_EQ(list.GetAt(0), cube);
  EXPECT_EQ(list.GetAt(1), nullptr);
  list.FreeAll();

  ASSERT_TRUE(camera->Pick(0, 0, list));
  EXPECT_EQ(scene->CollectPicks(list), 0);
  list.FreeAll();

  cube->SetPickable(false, -1);
  ASSERT_TRUE(camera->Pick(16, 16, list));
  EXPECT_EQ(scene->CollectPicks(list), 0);
  list.FreeAll();
}

TEST_F(SceneCameraTest, ACameraWithoutViewportStillPlacesItself) {
  seam::fail_next(Call::kCreateViewport);
  ExpectError("CS3dCamera::SetAttributes() - CreateViewport()");
  CS3dCamera* camera = AddCamera();
  EXPECT_EQ(camera->GetViewport(), nullptr);
  camera->SetField(1);
  EXPECT_EQ(camera->GetViewAngle(), 0.0);
  camera->Yaw(90);
  camera->SetDistance(2);
  EXPECT_NEAR(camera->GetTransform()[3].x, 2, 1e-12);
  CS3dObjectList list;
  EXPECT_FALSE(camera->Pick(1, 1, list));
}

TEST_F(SceneCameraTest, TheSceneOwnsItsNodes) {
  auto* a = new CS3dPolygonalShape(3, 1);
  auto* b = new CS3dNode;
  auto* b1 = new CS3dNode;
  b->AppendChild(b1);
  scene->AddNode(a);
  scene->AddNode(b);
  EXPECT_EQ(a->GetScene(), scene.get());
  EXPECT_EQ(b1->GetScene(), scene.get());
  EXPECT_TRUE(scene->RemoveNode(b));
  EXPECT_EQ(b1->GetScene(), nullptr);
  EXPECT_FALSE(scene->RemoveNode(b));
  delete b;
  EXPECT_EQ(scene->DeleteAllNodes(), 1);
  EXPECT_EQ(scene->GetNodeCount(), 0);
}

}  // namespace
