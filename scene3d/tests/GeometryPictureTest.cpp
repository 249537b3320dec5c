// Solids, tubes and the centre-of-mass symbol drawn through the retained scene into the
// workspace view's window: their silhouettes. KORVATH_PICTURES names a folder to keep the
// pictures in for a look by eye.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "scene3d/CS3dCone.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dCylinder.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/CS3dSphere.h"
#include "scene3d/CSolid3DDoc.h"
#include "scene3d/CSolid3DWorkspaceView.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VMassCentreShape.h"
#include "scene3d/VSnakeShape.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

constexpr int32_t kSize = 128;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The bounds of the pixels that are not background.
struct Silhouette {
  int32_t left = kSize, top = kSize, right = -1, bottom = -1;
  int32_t width() const { return right - left + 1; }
  int32_t height() const { return bottom - top + 1; }
};

class GeometryPictureTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    doc = std::make_unique<CSolid3DDoc>();
    view = std::make_unique<CSolid3DWorkspaceView>();
    doc->add_view(view.get());
    plat::ui::WindowSpec window;
    window.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    window.rect = {0, 0, kSize, kSize};
    ASSERT_TRUE(view->create_window(std::move(window)));
    view->send(plat::fw::fwmsg::kInitialUpdate);
    view->send(plat::ui::msg::kSize, 0, plat::ui::make_lparam(kSize, kSize));
    std::unique_ptr<CS3dCamera> camera = view->CreateCamera(0, 0, 0, 0);
    ASSERT_TRUE(view->AddCamera(camera));
  }
  void TearDown() override {
    view.reset();
    doc.reset();
    SceneFixture::TearDown();
  }

  // Adds the node to the scene, drawn unlit in its colour.
  template <typename Shape>
  Shape* Add(std::unique_ptr<Shape> shape, uint32_t colour = kWhite) {
    shape->SetDrawMode(3, 0);
    shape->SetColour(colour, 0);
    Shape* added = shape.get();
    doc->GetScene()->AddNode(shape.release());
    added_.push_back(added);
    return added;
  }

  // Draws the scene and keeps the picture under the name when asked to.
  std::shared_ptr<plat::gfx::Bitmap> Draw(const std::string& name) {
    EXPECT_EQ(view->Present(), plat::kOk);
    std::shared_ptr<plat::gfx::Bitmap> picture = plat::ui::window_surface(view->handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"))
      plat::gfx::write_png(*picture, std::string(keep) + "/geometry-" + name + ".png");
    return picture;
  }

  static Silhouette Bounds(const plat::gfx::Bitmap& picture) {
    Silhouette s;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        if (picture.pixel(x, y) == 0) continue;
        s.left = std::min(s.left, x);
        s.right = std::max(s.right, x);
        s.top = std::min(s.top, y);
        s.bottom = std::max(s.bottom, y);
      }
    }
    return s;
  }

  // Lit pixels in the row.
  static int32_t RowWidth(const plat::gfx::Bitmap& picture, int32_t y) {
    int32_t count = 0;
    for (int32_t x = 0; x < kSize; ++x) count += picture.pixel(x, y) != 0;
    return count;
  }

  // Deletes the shapes added (the camera stays).
  void Clear() {
    for (CS3dNode* node : added_) doc->GetScene()->DeleteNode(node);
    added_.clear();
  }

  std::unique_ptr<CSolid3DDoc> doc;
  std::unique_ptr<CSolid3DWorkspaceView> view;
  std::vector<CS3dNode*> added_;
};

TEST_F(GeometryPictureTest, SolidsShowTheirOutlines) {
  // A cube is a square whose corners are filled.
  Add(std::make_unique<CS3dCuboid>(2, 2, 2));
  auto picture = Draw("cuboid");
  const Silhouette cube = Bounds(*picture);
  EXPECT_NEAR(cube.width(), cube.height(), 1);
  EXPECT_GT(cube.width(), 40);
  EXPECT_LT(cube.width(), 70);
  EXPECT_NE(picture->pixel(cube.left + 1, cube.top + 1), 0u);
  EXPECT_NE(picture->pixel(cube.right - 1, cube.bottom - 1), 0u);

  // A flat cuboid resized afterwards draws as the cube does.
  Clear();
  auto flat = std::make_unique<CS3dCuboid>(2, 0, 0);
  flat->SetSize({2, 2, 2});
  Add(std::move(flat));
  const Silhouette resized = Bounds(*Draw("cuboid-resized"));
  EXPECT_EQ(resized.width(), cube.width());
  EXPECT_EQ(resized.height(), cube.height());

  // A sphere is a disc as wide as high, with empty corners.
  Clear();
  Add(std::make_unique<CS3dSphere>(1.0, 3));
  picture = Draw("sphere");
  const Silhouette sphere = Bounds(*picture);
  EXPECT_NEAR(sphere.width(), sphere.height(), 1);
  EXPECT_NE(picture->pixel(kSize / 2, kSize / 2), 0u);
  EXPECT_EQ(picture->pixel(sphere.left + 3, sphere.top + 3), 0u);
  EXPECT_EQ(picture->pixel(sphere.right - 3, sphere.bottom - 3), 0u);

  // A cylinder along z, seen from the side, is a rectangle taller than wide.
  Clear();
  Add(std::make_unique<CS3dCylinder>(3, 0.5, 32));
  picture = Draw("cylinder");
  const Silhouette cylinder = Bounds(*picture);
  EXPECT_GT(cylinder.height(), 2 * cylinder.width());
  EXPECT_NEAR(RowWidth(*picture, cylinder.top + 2), RowWidth(*picture, cylinder.bottom - 2), 2);

  // A cone narrows from its base to its apex above it.
  Clear();
  Add(std::make_unique<CS3dCone>(2, 1, 16));
  picture = Draw("cone");
  const Silhouette cone = Bounds(*picture);
  EXPECT_LT(cone.bottom, kSize / 2 + 2);  // the base lies at the centre's height
  EXPECT_LT(RowWidth(*picture, cone.top + 2), RowWidth(*picture, cone.bottom - 2) / 4);
}

TEST_F(GeometryPictureTest, ATubeFollowsItsPath) {
  auto snake = std::make_unique<VSnakeShape>(0.1, 3);
  const C3Vector path[] = {C3Vector(-2.0, 0.0, -2.0), C3Vector(0.0, 0.0, 0.0),
                           C3Vector(2.0, 0.0, 2.0)};
  ASSERT_TRUE(snake->SetPath(path));
  Add(std::move(snake));
  auto picture = Draw("tube");
  const Silhouette tube = Bounds(*picture);
  // A thin band from the lower left to the upper right.
  EXPECT_NEAR(tube.width(), tube.height(), 2);
  EXPECT_GT(tube.width(), 60);
  const int32_t c = kSize / 2;
  EXPECT_NE(picture->pixel(c, c), 0u);
  EXPECT_NE(picture->pixel(c + 20, c - 20), 0u);
  EXPECT_NE(picture->pixel(c - 20, c + 20), 0u);
  EXPECT_EQ(picture->pixel(c + 20, c + 20), 0u);
  EXPECT_EQ(picture->pixel(c - 20, c - 20), 0u);

  // A muscle tapers towards its ends.
  Clear();
  auto muscle = std::make_unique<VMuscleShape>(0.3, 18, 12);
  const C3Vector line[] = {C3Vector(-2.0, 0.0, 0.0), C3Vector(0.0, 0.0, 0.0),
                           C3Vector(2.0, 0.0, 0.0)};
  ASSERT_TRUE(muscle->SetPath(line));
  Add(std::move(muscle));
  picture = Draw("muscle");
  auto column = [&](int32_t x) {
    int32_t count = 0;
    for (int32_t y = 0; y < kSize; ++y) count += picture->pixel(x, y) != 0;
    return count;
  };
  const Silhouette spindle = Bounds(*picture);
  EXPECT_GT(column(c), 10);
  EXPECT_LT(column(spindle.left + 1), 3);
  EXPECT_LT(column(spindle.right - 1), 3);
}

TEST_F(GeometryPictureTest, TheCentreOfMassSymbolShowsAlternatingQuarters) {
  VAppearenceMassCentre centre(0x000000FF, 0x00FF0000, 2.0);
  centre.SetDrawMode(3);
  doc->GetScene()->AddNode(centre.GetNode());
  auto picture = Draw("mass-centre");
  const Silhouette symbol = Bounds(*picture);
  EXPECT_NEAR(symbol.width(), symbol.height(), 1);
  const int32_t c = kSize / 2, d = symbol.width() / 8;
  const uint32_t upper_left = picture->pixel(c - d, c - d),
                 upper_right = picture->pixel(c + d, c - d),
                 lower_left = picture->pixel(c - d, c + d),
                 lower_right = picture->pixel(c + d, c + d);
  EXPECT_EQ(upper_left, lower_right);
  EXPECT_EQ(upper_right, lower_left);
  EXPECT_NE(upper_left, upper_right);
  for (uint32_t colour : {upper_left, upper_right})
    EXPECT_TRUE(colour == 0x000000FFu || colour == 0x00FF0000u) << std::hex << colour;
  // A diamond: its bounding box's corners stay empty.
  EXPECT_EQ(picture->pixel(symbol.left + 2, symbol.top + 2), 0u);
  doc->GetScene()->RemoveNode(centre.GetNode());
}

}  // namespace
