// The retained scene drawn headless: small scenes rendered into in-memory surfaces, checked by
// pixel (depth order, colours, lights, clipping) and by picking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Engine.h"
#include "platform/rm3d/FailureSeam.h"
#include "platform/testkit/Fixture.h"

namespace plat::rm3d {
namespace {

constexpr uint32_t kUnlit = quality::kFillSolid | quality::kLightOff | quality::kShadeFlat;
constexpr uint32_t kLitFlat = quality::kFillSolid | quality::kLightOn | quality::kShadeFlat;

// A 32 x 32 view: a camera at the root's origin looking along +z, with a field that shows
// half a unit either side of the centre at distance 1.
class RetainedSceneTest : public testkit::Fixture {
 protected:
  RetainedSceneTest() {
    engine = Engine::create();
    display = Display::create();
    surface = display->create_offscreen_surface({32, 32});
    device = engine->create_device_from_surface(display.get(), surface.get());
    root = engine->create_frame(nullptr);
    camera = engine->create_frame(root.get());
    viewport = engine->create_viewport(device.get(), camera.get(), {0, 0, 32, 32});
    viewport->set_front(1.0f);
    viewport->set_field(1.0f);
  }
  ~RetainedSceneTest() override { seam::reset(); }

  // A square of side 2 * half at depth z, facing the camera, in its own frame under the root.
  Ref<MeshBuilder> square(float half, float z, Argb colour, uint32_t q = kUnlit,
                          Ref<Frame>* holder = nullptr) {
    Ref<Frame> frame = engine->create_frame(root.get());
    Ref<MeshBuilder> mesh = engine->create_mesh_builder();
    for (Vec3 v :
         {Vec3{-half, -half, z}, Vec3{-half, half, z}, Vec3{half, half, z}, Vec3{half, -half, z}}) {
      mesh->add_vertex(v);
    }
    for (int i = 0; i < 4; ++i) mesh->add_normal({});
    Ref<Face> face = mesh->create_face();
    for (int i = 0; i < 4; ++i) face->add_vertex_and_normal_indexed(i, i);
    mesh->generate_normals();
    mesh->set_color(colour);
    mesh->set_quality(q);
    frame->add_visual(mesh.get());
    if (holder) *holder = frame;
    return mesh;
  }

  Color at(int x, int y) { return surface->bitmap()->pixel(x, y); }

  Ref<Engine> engine;
  Ref<Display> display;
  Ref<Surface> surface;
  Ref<Device> device;
  Ref<Frame> root;
  Ref<Frame> camera;
  Ref<Viewport> viewport;
};

TEST_F(RetainedSceneTest, NearerFacesHideFartherOnesWhateverTheOrder) {
  const Color red = rgb(255, 0, 0), green = rgb(0, 255, 0), blue = rgb(0, 0, 255);
  root->set_scene_background(argb(255, 0, 0, 255));
  // The near square is added first, the far one after it.
  square(1.0f, 5.0f, argb(255, 0, 255, 0));
  square(4.0f, 10.0f, argb(255, 255, 0, 0));
  ASSERT_TRUE(engine->tick(1.0f));
  EXPECT_EQ(at(16, 16), green);
  // At distance 5 the near square spans 1 / 2.5 of the half width: about 6 pixels of 16.
  EXPECT_EQ(at(16 + 9, 16), red);
  EXPECT_EQ(at(16, 16 - 9), red);
  // The far square spans 4 / 5 of the half width.
  EXPECT_EQ(at(0, 0), blue);
  EXPECT_EQ(at(31, 16), blue);
}

TEST_F(RetainedSceneTest, FrameTransformsPlaceTheMeshes) {
  Ref<Frame> holder;
  square(0.5f, 0.0f, argb(255, 255, 255, 255), kUnlit, &holder);
  // Moved 10 ahead and 2.5 to the right: the square's centre lands 2.5 / 10 of the view's
  // width to the right of the centre, 8 pixels.
  Matrix4 m;
  m.m[3][0] = 2.5f;
  m.m[3][2] = 10.0f;
  holder->set_transform(m);
  engine->tick(1.0f);
  EXPECT_EQ(at(16 + 8, 16), rgb(255, 255, 255));
  EXPECT_EQ(at(16, 16), rgb(0, 0, 0));
  // Turning the camera 90 degrees about y to the left looks away from it.
  Matrix4 turn;
  turn.m[0][0] = 0.0f;
  turn.m[0][2] = 1.0f;
  turn.m[2][0] = -1.0f;
  turn.m[2][2] = 0.0f;
  camera->set_transform(turn);
  engine->tick(1.0f);
  EXPECT_EQ(at(16 + 8, 16), rgb(0, 0, 0));
}

TEST_F(RetainedSceneTest, LightsShadeLitFacesByAngleColourAndStrength) {
  square(4.0f, 10.0f, argb(255, 255, 255, 255), kLitFlat);
  // No light: black.
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(0, 0, 0));

  // A red light shining straight at the face from the camera's side.
  Ref<Light> light = engine->create_light_rgb(LightType::kDirectional, 1.0f, 0.0f, 0.0f);
  ASSERT_TRUE(camera->add_light(light.get()));
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(255, 0, 0));

  // At half strength.
  ASSERT_TRUE(light->set_constant_attenuation(2.0f));
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(128, 0, 0));

  // A white light at 60 degrees to the face's normal gives half of it.
  camera->delete_light(light.get());
  Ref<Frame> lamp = engine->create_frame(root.get());
  Matrix4 slant;  // the lamp's z axis turned 60 degrees about y
  slant.m[0][0] = 0.5f;
  slant.m[0][2] = -0.8660254f;
  slant.m[2][0] = 0.8660254f;
  slant.m[2][2] = 0.5f;
  lamp->set_transform(slant);
  Ref<Light> white = engine->create_light_rgb(LightType::kDirectional, 1.0f, 1.0f, 1.0f);
  lamp->add_light(white.get());
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(128, 128, 128));

  // An ambient light lights every face alike.
  lamp->delete_light(white.get());
  Ref<Light> ambient = engine->create_light_rgb(LightType::kAmbient, 0.25f, 0.25f, 0.25f);
  root->add_light(ambient.get());
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(64, 64, 64));
}

TEST_F(RetainedSceneTest, SmoothShadingBlendsTheCornersAndMaterialsAddTheirOwnLight) {
  Ref<MeshBuilder> mesh = square(4.0f, 10.0f, argb(255, 255, 255, 255),
                                 quality::kFillSolid | quality::kLightOn | quality::kShadeGouraud);
  // The left corners' normals face the light, the right ones are turned away from it.
  const float s = 0.70710678f;
  mesh->set_normal(0, {0, 0, -1});
  mesh->set_normal(1, {0, 0, -1});
  mesh->set_normal(2, {s, 0, s});
  mesh->set_normal(3, {s, 0, s});
  Ref<Light> light = engine->create_light_rgb(LightType::kDirectional, 1.0f, 1.0f, 1.0f);
  camera->add_light(light.get());
  engine->tick(1.0f);
  // The square spans pixels 4 to 28.
  const uint8_t left = red_of(at(4, 16)), middle = red_of(at(16, 16)), right = red_of(at(28, 16));
  EXPECT_GT(left, middle);
  EXPECT_GT(middle, right);
  EXPECT_GT(left, 230);
  EXPECT_LT(right, 25);
  // Flat shading takes the face's own normal: one colour all over.
  mesh->set_quality(kLitFlat);
  engine->tick(1.0f);
  EXPECT_EQ(at(4, 16), at(28, 16));

  // An emissive material glows without light; a specular one adds a highlight where the light
  // is reflected towards the eye (here the face's centre, which a flat face is shaded at).
  camera->delete_light(light.get());
  Ref<Material> glow = engine->create_material(0.0f);
  glow->set_emissive({0.0f, 0.0f, 0.5f});
  mesh->set_material(glow);
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(0, 0, 128));
  mesh->set_color(argb(255, 128, 128, 128));
  Ref<Material> shiny = engine->create_material(64.0f);
  shiny->set_specular({1.0f, 1.0f, 1.0f});
  mesh->set_material(shiny);
  camera->add_light(light.get());
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(255, 255, 255));
  shiny->set_specular({0.0f, 0.0f, 0.0f});
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(128, 128, 128));
}

TEST_F(RetainedSceneTest, WireframeAndPointsLeaveTheInsideEmpty) {
  Ref<MeshBuilder> mesh =
      square(2.0f, 10.0f, argb(255, 255, 255, 0), quality::kFillWireframe | quality::kLightOff);
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(0, 0, 0));
  // The left edge lies 2 / 10 of the view's width left of the centre: 6.4 pixels.
  EXPECT_EQ(at(16 - 7, 16), rgb(255, 255, 0));
  mesh->set_quality(quality::kFillPoints | quality::kLightOff);
  engine->tick(1.0f);
  EXPECT_EQ(at(16 - 7, 16), rgb(0, 0, 0));
  EXPECT_EQ(at(16 - 7, 16 - 7), rgb(255, 255, 0));
  // The device caps what a mesh asks: a wireframe device draws a solid mesh as lines.
  mesh->set_quality(kUnlit);
  device->set_quality(quality::kFillWireframe);
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 16), rgb(0, 0, 0));
}

TEST_F(RetainedSceneTest, FacesAreClippedAtTheFrontAndBackDistances) {
  // A floor below the camera running from behind it far ahead: only what lies beyond the front
  // distance is drawn, and nothing beyond the back distance.
  Ref<Frame> holder = engine->create_frame(root.get());
  Ref<MeshBuilder> floor = engine->create_mesh_builder();
  for (Vec3 v : {Vec3{-50, -1, -20}, Vec3{-50, -1, 200}, Vec3{50, -1, 200}, Vec3{50, -1, -20}})
    floor->add_vertex(v);
  floor->add_normal({0, 1, 0});
  Ref<Face> face = floor->create_face();
  for (int i = 0; i < 4; ++i) face->add_vertex_and_normal_indexed(i, 0);
  floor->set_color(argb(255, 0, 128, 0));
  floor->set_quality(kUnlit);
  holder->add_visual(floor.get());
  viewport->set_back(50.0f);
  engine->tick(1.0f);
  // The bottom rows show the floor; the row just below the horizon lies beyond 50 and stays
  // clear; above the horizon there is nothing.
  EXPECT_EQ(at(16, 31), rgb(0, 128, 0));
  EXPECT_EQ(at(16, 16), rgb(0, 0, 0));
  EXPECT_EQ(at(16, 4), rgb(0, 0, 0));
  // Entirely behind the camera: nothing, and no failure.
  Matrix4 behind;
  behind.m[3][2] = -300.0f;
  holder->set_transform(behind);
  engine->tick(1.0f);
  EXPECT_EQ(at(16, 31), rgb(0, 0, 0));
}

TEST_F(RetainedSceneTest, PicksNameTheVisualsHitNearestFirstWithTheirFrames) {
  Ref<Frame> near_frame, far_frame;
  Ref<MeshBuilder> far_mesh = square(4.0f, 10.0f, argb(255, 255, 0, 0), kUnlit, &far_frame);
  Ref<MeshBuilder> near_mesh = square(1.0f, 5.0f, argb(255, 0, 255, 0), kUnlit, &near_frame);
  Ref<PickedArray> picks = viewport->pick(16, 16);
  ASSERT_TRUE(picks);
  ASSERT_EQ(picks->size(), 2);
  Pick first;
  ASSERT_TRUE(picks->get_pick(0, first));
  EXPECT_EQ(first.visual, near_mesh);
  ASSERT_EQ(first.frames.size(), 2u);
  EXPECT_EQ(first.frames[0], root);
  EXPECT_EQ(first.frames[1], near_frame);
  EXPECT_NEAR(first.distance, 5.0f, 1e-4f);
  Pick second;
  ASSERT_TRUE(picks->get_pick(1, second));
  EXPECT_EQ(second.visual, far_mesh);
  EXPECT_FALSE(picks->get_pick(2, second));

  // Outside the near square only the far one; outside both nothing.
  EXPECT_EQ(viewport->pick(16 + 9, 16)->size(), 1);
  EXPECT_EQ(viewport->pick(0, 0)->size(), 0);
  // A mesh taken off its frame is not hit.
  near_frame->delete_visual(near_mesh.get());
  EXPECT_EQ(viewport->pick(16, 16)->size(), 1);
}

TEST_F(RetainedSceneTest, FramesKeepOneTreeWithoutCycles) {
  Ref<Frame> a = engine->create_frame(root.get());
  Ref<Frame> b = engine->create_frame(a.get());
  EXPECT_EQ(b->parent(), a.get());
  EXPECT_EQ(b->root(), root.get());
  // A frame is never its own descendant.
  EXPECT_FALSE(b->add_child(a.get()));
  EXPECT_FALSE(a->add_child(a.get()));
  // Adding moves the child from its old parent.
  EXPECT_TRUE(root->add_child(b.get()));
  EXPECT_EQ(b->parent(), root.get());
  EXPECT_TRUE(a->children().empty());
  EXPECT_FALSE(a->delete_child(b.get()));
  // Transforms compose from the frame up to the root.
  Matrix4 ma, mb;
  ma.m[3][0] = 1.0f;
  mb.m[3][1] = 2.0f;
  a->set_transform(ma);
  b->set_transform(mb);
  a->add_child(b.get());
  EXPECT_EQ(b->world_transform().point({0, 0, 0}), (Vec3{1.0f, 2.0f, 0.0f}));
  // A child outliving its parent is left without one.
  a->delete_child(b.get());
  EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(RetainedSceneTest, MeshesRefuseIndicesTheyDoNotHave) {
  Ref<MeshBuilder> mesh = engine->create_mesh_builder();
  mesh->add_vertex({0, 0, 0});
  mesh->add_normal({0, 0, 1});
  Ref<Face> face = mesh->create_face();
  EXPECT_TRUE(face->add_vertex_and_normal_indexed(0, 0));
  EXPECT_FALSE(face->add_vertex_and_normal_indexed(1, 0));
  EXPECT_FALSE(face->add_vertex_and_normal_indexed(0, -1));
  EXPECT_EQ(face->vertex_count(), 1);
  EXPECT_EQ(face->vertex_index(5), -1);
  EXPECT_FALSE(mesh->set_vertex(1, {}));
  EXPECT_EQ(mesh->face(1), nullptr);
  // A face outliving its mesh takes no more corners.
  mesh.reset();
  EXPECT_FALSE(face->add_vertex_and_normal_indexed(0, 0));
}

TEST_F(RetainedSceneTest, GeneratedNormalsFollowTheWinding) {
  Ref<MeshBuilder> mesh = engine->create_mesh_builder();
  for (Vec3 v : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}) mesh->add_vertex(v);
  mesh->add_normal({});
  Ref<Face> face = mesh->create_face();
  for (int i = 0; i < 3; ++i) face->add_vertex_and_normal_indexed(i, 0);
  mesh->generate_normals();
  ASSERT_EQ(mesh->normal_count(), 3);
  // Clockwise seen from -z: the normal points at the viewer there.
  EXPECT_EQ(mesh->normals()[0], (Vec3{0, 0, -1}));
  EXPECT_EQ(face->corners()[2].normal, 2);
}

TEST_F(RetainedSceneTest, SavedMeshesAreWholeFilesOrNothing) {
  Ref<MeshBuilder> mesh = square(1.0f, 0.0f, argb(255, 1, 2, 3));
  const std::string path = home().path() + "/square.x";
  ASSERT_TRUE(mesh->save(path));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("xof 0302txt 0032", 0), 0u);
  EXPECT_NE(text.str().find("MeshNormals"), std::string::npos);
  // A folder that does not exist: false, and nothing left behind.
  EXPECT_FALSE(mesh->save(home().path() + "/missing/square.x"));
  EXPECT_FALSE(std::filesystem::exists(home().path() + "/missing"));
}

TEST_F(RetainedSceneTest, TheSeamFailsTheNamedCallsOnly) {
  seam::fail_next(Call::kCreateFrame, 2);
  EXPECT_FALSE(engine->create_frame(nullptr));
  EXPECT_FALSE(engine->create_frame(nullptr));
  EXPECT_TRUE(engine->create_frame(nullptr));
  EXPECT_TRUE(engine->create_mesh_builder());
  seam::fail_next(Call::kPick);
  EXPECT_FALSE(viewport->pick(1, 1));
  EXPECT_TRUE(viewport->pick(1, 1));
}

TEST_F(RetainedSceneTest, AViewportDrawsOnlyIntoItsRectangle) {
  Ref<Viewport> left = engine->create_viewport(device.get(), camera.get(), {0, 0, 16, 32});
  root->set_scene_background(argb(255, 9, 9, 9));
  viewport.reset();  // only the left half is drawn from now on
  surface->bitmap()->fill(rgb(1, 2, 3));
  engine->tick(1.0f);
  EXPECT_EQ(at(0, 0), rgb(9, 9, 9));
  EXPECT_EQ(at(20, 0), rgb(1, 2, 3));
  EXPECT_FALSE(engine->create_viewport(device.get(), camera.get(), {0, 0, 0, 10}));
}

}  // namespace
}  // namespace plat::rm3d
