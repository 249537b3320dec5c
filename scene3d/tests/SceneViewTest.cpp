// Scene views: surfaces sized to the window, cameras on the view's device, the picture presented
// into the window, picks, and the workspace view's mouse navigation.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/rm3d/Engine.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/CSolid3DDoc.h"
#include "scene3d/CSolid3DWorkspaceView.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

namespace msg = plat::ui::msg;
using plat::ui::make_lparam;

// A workspace view that tells which of its mouse operations ran.
class RecordingView : public CSolid3DWorkspaceView {
 public:
  // The click handlers only record, while the drag handlers record and then call the base class,
  // so the same view can report its operations and still move the camera.
  void OnLeftClick(uint32_t, int32_t, int32_t) override { log.push_back("left click"); }
  void OnRightClick(uint32_t, int32_t, int32_t) override { log.push_back("right click"); }
  void OnLeftDrag(double dx, double dy, int32_t x, int32_t y) override {
    log.push_back("left drag");
    CSolid3DWorkspaceView::OnLeftDrag(dx, dy, x, y);
  }
  void OnRightDrag(double dx, double dy, int32_t x, int32_t y) override {
    log.push_back("right drag");
    CSolid3DWorkspaceView::OnRightDrag(dx, dy, x, y);
  }
  void OnBothDrag(double dx, double dy, int32_t x, int32_t y) override {
    log.push_back("both drag");
    CSolid3DWorkspaceView::OnBothDrag(dx, dy, x, y);
  }
  std::vector<std::string> log;
};

// Each test starts with a document and a visible 64 by 48 view attached to it, but without a
// camera or shapes. As 64 is already a power of two, the offscreen surface is exactly as wide as
// the window until a test resizes it.
class SceneViewTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    doc = std::make_unique<CSolid3DDoc>();
    view = std::make_unique<RecordingView>();
    doc->add_view(view.get());
    plat::ui::WindowSpec window;
    window.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    window.rect = {0, 0, 64, 48};
    ASSERT_TRUE(view->create_window(std::move(window)));
    view->send(plat::fw::fwmsg::kInitialUpdate);
    view->send(msg::kSize, 0, make_lparam(64, 48));
  }
  void TearDown() override {
    // The view goes before the document it was added to, and both before the base fixture, the
    // reverse of the order in SetUp.
    view.reset();
    doc.reset();
    SceneFixture::TearDown();
  }

  CS3dCamera* AddCamera() {
    std::unique_ptr<CS3dCamera> camera = view->CreateCamera(0, 0, 0, 0);
    // The raw pointer is taken first because AddCamera gets the unique_ptr by reference and may
    // empty it.
    CS3dCamera* added = camera.get();
    EXPECT_TRUE(view->AddCamera(camera));
    return added;
  }

  // Builds a cube of edge 1 about the origin and hands it to the document's scene. The returned
  // pointer serves to move or restyle the cube; no test deletes it.
  CS3dPolygonalShape* AddCube(uint32_t colour) {
    auto* cube = new CS3dPolygonalShape(8, 6);
    const C3Vector corners[8] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                                 {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
    cube->SetVertices(0, 8, corners);
    // Six quads of four corner indices and a closing -1 make 30 entries. The corners run so that
    // (B - A) x (C - A) points into the cube: for 0, 1, 2 it is (1, 0, 0) x (1, 1, 0) = (0, 0, 1),
    // upwards from the bottom face.
    static constexpr std::array<int32_t, 30> kFaces = {0, 1, 2, 3, -1, 4, 7, 6, 5, -1,
                                                       0, 4, 5, 1, -1, 1, 5, 6, 2, -1,
                                                       2, 6, 7, 3, -1, 3, 7, 4, 0, -1};
    cube->SetFaces(6, kFaces);
    cube->SetColour(colour, -1);
    cube->SetDrawMode(3, -1);  // unlit: the colour as it is
    doc->GetScene()->AddNode(cube);
    return cube;
  }

  // The parameter before the position stays 0, so no button flags travel with a move: the view has
  // to know the held buttons from the earlier down and up messages.
  void Mouse(uint32_t message, int32_t x, int32_t y) { view->send(message, 0, make_lparam(x, y)); }

  std::unique_ptr<CSolid3DDoc> doc;
  std::unique_ptr<RecordingView> view;
};

TEST(SceneViewSizeTest, OffscreenWidthsArePowersOfTwoFromSixteen) {
  const std::pair<int32_t, int32_t> cases[] = {{640, 1024}, {10, 16}, {0, 16}, {16, 16},
                                               {17, 32},    {32, 32}, {33, 64}};
  // The result is the smallest power of two that is not below the width, and at least 16: 17 goes
  // up to 32, while 16 and 32 stay as they are.
  for (auto [width, expected] : cases) EXPECT_EQ(CSolid3DView::OffscreenWidth(width), expected);
}

TEST_F(SceneViewTest, SurfacesFollowTheWindowsSizeAndKeepTheDevicesSettings) {
  ASSERT_NE(view->GetDevice(), nullptr);
  EXPECT_EQ(view->GetDevice()->quality(), 137u);
  EXPECT_EQ(view->GetDevice()->shades(), 256u);
  EXPECT_EQ(view->GetOffscreenSurface()->width(), 64);
  EXPECT_EQ(view->GetOffscreenSurface()->height(), 48);
  // A value other than the 256 checked above shows that a resize carries the setting over instead
  // of restoring the default.
  view->GetDevice()->set_shades(32);
  view->send(msg::kSize, 0, make_lparam(640, 480));
  // Only the surface's width is rounded up, 640 to 1024; its height and the view's own width stay
  // those of the window. Code that maps window points must therefore use the view's width.
  EXPECT_EQ(view->GetOffscreenSurface()->width(), 1024);
  EXPECT_EQ(view->GetOffscreenSurface()->height(), 480);
  EXPECT_EQ(view->GetWidth(), 640u);
  EXPECT_EQ(view->GetViewWidth(), 640.0);
  EXPECT_EQ(view->GetDevice()->shades(), 32u);
  view->send(msg::kSize, 0, make_lparam(10, 5));
  EXPECT_EQ(view->GetOffscreenSurface()->width(), 16);
}

TEST_F(SceneViewTest, PresentDrawsTheSceneIntoTheWindow) {
  CS3dCamera* camera = AddCamera();
  EXPECT_EQ(camera->GetViewport()->area(), (plat::Rect{0, 0, 64, 48}));
  AddCube(0x0000FF00);
  view->SetBackgroundColour(0x00402010);
  ASSERT_EQ(view->Present(), plat::kOk);
  std::shared_ptr<plat::gfx::Bitmap> window = plat::ui::window_surface(view->handle());
  // The cube is unlit, so its colour arrives unchanged. Its near face, 9.5 from the camera,
  // reaches about 0.5 / 9.5 * 128 = 7 pixels from the centre, which leaves the corner pixel to the
  // background.
  EXPECT_EQ(window->pixel(32, 24), 0x0000FF00u);
  EXPECT_EQ(window->pixel(1, 1), 0x00402010u);
  // Painting erases to black and shows the device's last picture again.
  window->fill(0x00FFFFFF);
  // Present is not called again, so the pixels checked below can only come from the handling of
  // the paint message.
  plat::ui::invalidate_rect(view->handle(), nullptr, true);
  plat::ui::update_window(view->handle());
  EXPECT_EQ(window->pixel(32, 24), 0x0000FF00u);
  EXPECT_EQ(window->pixel(1, 1), 0x00402010u);
}

TEST_F(SceneViewTest, FacesTurnedDifferentlyToTheHeadlightAreShadedApart) {
  plat::ui::move_window(view->handle(), {0, 0, 160, 120});
  ASSERT_EQ(view->GetViewWidth(), 160.0);
  // The viewport takes the window's size: the device is wider (256).
  std::unique_ptr<CS3dCamera> made = view->CreateCamera(0, 0, 160, 120);
  CS3dCamera* camera = made.get();
  ASSERT_TRUE(view->AddCamera(made));
  CS3dPolygonalShape* cube = AddCube(0x00FFFFFF);
  cube->SetDrawMode(2, -1);  // flat lit
  camera->SetHeadlight(true);
  // Yaw and Pitch take degrees, although GetYaw answers in radians. Both turns are needed: seen
  // straight on, the cube would show a single face.
  camera->Yaw(-30);
  camera->Pitch(-25);
  camera->SetDistance(8);
  ASSERT_EQ(view->Present(), plat::kOk);
  std::shared_ptr<plat::gfx::Bitmap> window = plat::ui::window_surface(view->handle());
  if (const char* keep = std::getenv("KORVATH_PICTURES"))
    plat::gfx::write_png(*window, std::string(keep) + "/scene-cube.png");
  // From above and to the side three faces show: the top and two sides, each a grey of its own
  // and none black (the headlight reaches every face turned to the camera).
  const plat::Color top = window->pixel(80, 40), left = window->pixel(66, 75),
                    right = window->pixel(96, 75);
  for (plat::Color c : {top, left, right}) {
    EXPECT_EQ(plat::red_of(c), plat::blue_of(c));
    EXPECT_GT(plat::red_of(c), 0);
  }
  EXPECT_NE(top, left);
  EXPECT_NE(left, right);
  EXPECT_NE(top, right);
  EXPECT_EQ(window->pixel(2, 2), 0u);
}

TEST_F(SceneViewTest, TheSystemsXIsToTheRightAndItsZUp) {
  AddCamera();
  CS3dPolygonalShape* right = AddCube(0x000000FF);
  right->SetPosition(1.5, 0, 0);
  CS3dPolygonalShape* up = AddCube(0x0000FF00);
  up->SetPosition(0, 0, 1.5);
  ASSERT_EQ(view->Present(), plat::kOk);
  std::shared_ptr<plat::gfx::Bitmap> window = plat::ui::window_surface(view->handle());
  // 1.5 at a distance of 10 lies 1.5 / 10 * 64 / 0.25 / 2 = 19 pixels from the centre.
  EXPECT_EQ(window->pixel(32 + 19, 24), 0x000000FFu);
  // Bitmap rows count downwards, so a cube higher in the scene is found at a smaller row, 24 - 19
  // = 5. The mirrored points checked next must stay black, which rules out an axis pointing the
  // wrong way.
  EXPECT_EQ(window->pixel(32, 24 - 19), 0x0000FF00u);
  EXPECT_EQ(window->pixel(32 - 19, 24), 0u);
  EXPECT_EQ(window->pixel(32, 24 + 19), 0u);
}

TEST_F(SceneViewTest, PicksAnswerThePrimitivesUnderThePointOrNull) {
  AddCamera();
  CS3dPolygonalShape* cube = AddCube(0x00FFFFFF);
  std::unique_ptr<CS3dObjectList> hit = view->Pick({32, 24});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetCount(), 1);
  EXPECT_EQ(hit->GetAt(0), cube);
  hit->FreeAll();
  // A miss gives a null pointer and not an empty list, so a caller has to test the pointer before
  // using it.
  EXPECT_EQ(view->Pick({0, 0}), nullptr);
}

TEST_F(SceneViewTest, TheViewHoldsAtMostTenCamerasAndResizeRenewsTheFirst) {
  CS3dCamera* first = AddCamera();
  CS3dCamera* second = AddCamera();
  first->SetDistance(4);
  first->Yaw(30);
  // The renewed camera goes to the end of the list: the second one moves down to index 0 and the
  // new one is found at index 1. The pointer to the first camera is not used after this.
  view->Resize(0, 32, 32);
  ASSERT_EQ(view->GetCameraCount(), 2);
  EXPECT_EQ(view->GetCamera(0), second);
  CS3dCamera* renewed = view->GetCamera(1);
  EXPECT_EQ(renewed->GetDistance(), 4.0);
  EXPECT_NEAR(renewed->GetYaw(), 30 * 0.017453292519444445, 1e-12);
  EXPECT_EQ(renewed->GetViewport()->area(), (plat::Rect{0, 0, 32, 32}));
  EXPECT_EQ(view->GetViewWidth(), 32.0);

  // Two cameras exist already, so counting from 2 adds eight more and fills the view to its limit
  // of ten.
  for (int i = 2; i < CSolid3DView::kMaxCameras; ++i) AddCamera();
  std::unique_ptr<CS3dCamera> eleventh = view->CreateCamera(0, 0, 0, 0);
  EXPECT_FALSE(view->AddCamera(eleventh));
  // A refused camera stays with the caller, whose unique_ptr still owns it.
  EXPECT_NE(eleventh, nullptr);
  EXPECT_FALSE(view->RemoveCamera(eleventh.get()));
  EXPECT_TRUE(view->RemoveCamera(second));
  EXPECT_EQ(view->GetCameraCount(), 9);
  // Each camera is also a node of the scene, and this test adds no shapes, so both counts fall
  // from 10 to 9 together.
  EXPECT_EQ(doc->GetScene()->GetNodeCount(), 9);
  // Destroying the window deletes the cameras and leaves the scene without them.
  view->destroy();
  EXPECT_EQ(view->GetCameraCount(), 0);
  EXPECT_EQ(doc->GetScene()->GetNodeCount(), 0);
  EXPECT_EQ(view->GetDevice(), nullptr);
}

TEST_F(SceneViewTest, ClicksAreReleasesWithoutAMoveAndDragsFollowTheButtons) {
  AddCamera();
  Mouse(msg::kLButtonDown, 10, 10);
  Mouse(msg::kMouseMove, 11, 11);  // a squared distance of 2 is no move
  Mouse(msg::kLButtonUp, 11, 11);
  EXPECT_EQ(view->log, (std::vector<std::string>{"left click"}));
  EXPECT_EQ(view->GetButtonState(), 0u);

  view->log.clear();
  Mouse(msg::kLButtonDown, 10, 10);
  // Two pixels sideways give a squared distance of 4, which counts as a move, unlike the 2 above.
  // From here on the press is a drag, and its release adds no click.
  Mouse(msg::kMouseMove, 12, 10);
  Mouse(msg::kRButtonDown, 12, 10);
  Mouse(msg::kMouseMove, 14, 10);
  Mouse(msg::kRButtonUp, 14, 10);
  Mouse(msg::kMouseMove, 16, 10);
  Mouse(msg::kLButtonUp, 16, 10);
  EXPECT_EQ(view->log, (std::vector<std::string>{"left drag", "both drag", "left drag"}));
  EXPECT_EQ(view->GetButtonState(), 0u);

  view->log.clear();
  Mouse(msg::kRButtonDown, 5, 5);
  Mouse(msg::kRButtonUp, 5, 5);
  Mouse(msg::kMouseMove, 30, 30);  // no button: nothing
  EXPECT_EQ(view->log, (std::vector<std::string>{"right click"}));
}

TEST_F(SceneViewTest, DragsTurnDollyAndPanTheActiveCamera) {
  CS3dCamera* camera = AddCamera();
  // A full-width drag to the right turns once round.
  const double yaw = camera->GetYaw();
  Mouse(msg::kLButtonDown, 0, 10);
  Mouse(msg::kMouseMove, 64, 10);
  Mouse(msg::kLButtonUp, 64, 10);
  // The remainder compares the angles modulo one turn, so the yaw may be stored either wrapped or
  // as the full 2 pi.
  EXPECT_NEAR(std::remainder(camera->GetYaw() - yaw, 6.283185307), 0.0, 1e-9);
  // 400 pixels down with the right button double the distance, up to the maximum.
  camera->SetDistance(10);
  Mouse(msg::kRButtonDown, 0, 0);
  Mouse(msg::kMouseMove, 0, 400);
  Mouse(msg::kRButtonUp, 0, 400);
  EXPECT_NEAR(camera->GetDistance(), 20.0, 1e-9);
  camera->SetDistance(60);
  Mouse(msg::kRButtonDown, 0, 0);
  Mouse(msg::kMouseMove, 0, 400);
  Mouse(msg::kRButtonUp, 0, 400);
  // Doubling 60 would give 120, so the distance is held at its maximum of 100.
  EXPECT_EQ(camera->GetDistance(), 100.0);
  // A full-width pan with both buttons moves the target by the distance plus 5.
  camera->SetDistance(10);
  Mouse(msg::kLButtonDown, 0, 0);
  Mouse(msg::kRButtonDown, 0, 0);
  Mouse(msg::kMouseMove, 64, 0);
  // A drag across all 64 pixels at distance 10 gives 10 + 5 = 15, negative because the target
  // moves against the pointer. This lies along x only because the earlier drag turned the camera
  // exactly once round.
  EXPECT_NEAR(camera->GetTarget().x, -15.0, 1e-9);
  Mouse(msg::kRButtonUp, 64, 0);
  Mouse(msg::kLButtonUp, 64, 0);
}

}  // namespace
