// The drawing of whole scenes held to the reference renderer (ReferenceRender.h), pixel by pixel,
// and the solids whose hidden faces the drawing leaves out.
//
// The drawing places triangle corners on a grid of 1/256 pixel and takes a pixel whose centre
// lies on an edge shared by two triangles for one of them only; the reference takes each pixel
// whose weights come out 0 or more in floats. So they may disagree on pixels whose centres lie
// within a 1/256 pixel of an edge, and where two surfaces lie at the same depth within the
// floats' rounding. The tolerance: no more than 1 pixel in 200 of the pane differs by more than
// 2 levels in a channel, every other one within 2 levels, and the drawing leaves no hole: no
// pixel that the reference fills stays clear while its four neighbours are filled.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Enclosure.h"
#include "platform/rm3d/Engine.h"
#include "platform/rm3d/tests/ReferenceRender.h"
#include "platform/testkit/Fixture.h"

namespace plat::rm3d {
namespace {

constexpr uint32_t kFlatUnlit = quality::kFillSolid | quality::kLightOff | quality::kShadeFlat;
constexpr uint32_t kFlatLit = quality::kFillSolid | quality::kLightOn | quality::kShadeFlat;
constexpr uint32_t kSmoothLit = quality::kFillSolid | quality::kLightOn | quality::kShadeGouraud;
constexpr Color kClear = rgb(0, 0, 40);

// A pane of the given size with a camera at the root's origin looking along +z.
struct Pane {
  Pane(int width, int height, Rect area) {
    engine = Engine::create();
    display = Display::create();
    surface = display->create_offscreen_surface({width, height});
    device = engine->create_device_from_surface(display.get(), surface.get());
    root = engine->create_frame(nullptr);
    camera = engine->create_frame(root.get());
    viewport = engine->create_viewport(device.get(), camera.get(), area);
    root->set_scene_background(argb(255, 0, 0, 40));
  }

  // A frame under the root carrying the mesh, placed by the transform.
  Ref<Frame> hang(const Ref<MeshBuilder>& mesh, const Matrix4& place = {}) {
    Ref<Frame> frame = engine->create_frame(root.get());
    frame->set_transform(place);
    frame->add_visual(mesh.get());
    return frame;
  }

  void light() {
    Ref<Frame> lamp = engine->create_frame(root.get());
    Matrix4 slant;  // the lamp's z axis turned about x and y
    slant.m[0][0] = 0.8f;
    slant.m[0][2] = -0.6f;
    slant.m[2][0] = 0.6f;
    slant.m[2][2] = 0.8f;
    lamp->set_transform(slant);
    lamp->add_light(engine->create_light_rgb(LightType::kDirectional, 0.8f, 0.75f, 0.7f).get());
    lamp->add_light(engine->create_light_rgb(LightType::kAmbient, 0.2f, 0.2f, 0.25f).get());
    Ref<Frame> bulb = engine->create_frame(root.get());
    Matrix4 up;
    up.m[3][1] = 3.0f;
    bulb->set_transform(up);
    bulb->add_light(engine->create_light_rgb(LightType::kPoint, 0.3f, 0.3f, 0.5f).get());
  }

  Ref<Engine> engine;
  Ref<Display> display;
  Ref<Surface> surface;
  Ref<Device> device;
  Ref<Frame> root;
  Ref<Frame> camera;
  Ref<Viewport> viewport;
};

Matrix4 placed(float x, float y, float z, float scale = 1.0f) {
  Matrix4 m;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A sphere of the given rings and segments, each pole a ring of vertices at one place (or all but
// at one place), its faces turning clockwise seen from outside or, reversed, from inside.
Ref<MeshBuilder> sphere(Engine& engine, int rings, int segments, bool reversed = false) {
  Ref<MeshBuilder> mesh = engine.create_mesh_builder();
  for (int r = 0; r <= rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const float theta = std::numbers::pi_v<float> * static_cast<float>(r) / rings;
      const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
      const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi)};
      mesh->add_vertex(n);
      mesh->add_normal(n);
    }
  }
  auto index = [segments](int r, int s) { return r * segments + s % segments; };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      int quad[2][3] = {{index(r, s), index(r + 1, s + 1), index(r + 1, s)},
                        {index(r, s), index(r, s + 1), index(r + 1, s + 1)}};
      for (auto& corners : quad) {
        if (reversed) std::swap(corners[1], corners[2]);
        Ref<Face> face = mesh->create_face();
        for (int c : corners) face->add_vertex_and_normal_indexed(c, c);
      }
    }
  }
  return mesh;
}

// A cube of side 2 about the origin: each side a quadrilateral with vertices of its own, turning
// clockwise seen from outside, coloured side by side, its normals those of the sides.
Ref<MeshBuilder> cube(Engine& engine) {
  Ref<MeshBuilder> mesh = engine.create_mesh_builder();
  // Each side: its normal n and two directions u, v across it with u x v = n.
  const Vec3 sides[6][3] = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                            {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                            {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  for (int side = 0; side < 6; ++side) {
    const Vec3& n = sides[side][0];
    const Vec3& u = sides[side][1];
    const Vec3& v = sides[side][2];
    const int32_t normal = mesh->add_normal(n);
    Ref<Face> face = mesh->create_face();
    for (const auto& [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
      face->add_vertex_and_normal_indexed(mesh->add_vertex(n + u * a + v * b), normal);
    }
    face->set_color(argb(255, static_cast<uint8_t>(60 + 30 * side), 200,
                         static_cast<uint8_t>(240 - 35 * side)));
  }
  return mesh;
}

// Triangles of every shape: tilted ones of some ten to a hundred pixels crossing each other,
// twins that cross their triangle at a hair's depth, slivers along each axis, and large ones at
// the back with corners far outside the view; both windings.
Ref<MeshBuilder> scattered_triangles(Engine& engine) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  Ref<MeshBuilder> mesh = engine.create_mesh_builder();
  std::vector<std::array<Vec3, 3>> shapes;
  for (int i = 0; i < 300; ++i) {
    const float depth = 6.0f + 4.0f * spread(random);
    const float reach = (i % 3 == 0 ? 0.4f : 0.12f) * depth;
    const Vec3 centre{spread(random) * 0.5f * depth, spread(random) * 0.4f * depth, depth};
    std::array<Vec3, 3> t;
    for (Vec3& v : t) {
      v = {centre.x + spread(random) * reach, centre.y + spread(random) * reach,
           depth + spread(random)};
    }
    if (i % 5 == 1) t[2] = {t[1].x + 1e-4f * spread(random), t[0].y + 1.5f, t[1].z};
    if (i % 5 == 2) t[2] = {t[0].x + 1.5f, t[1].y + 1e-4f * spread(random), t[0].z};
    if (i % 17 == 0) {
      for (Vec3& v : t) v = {v.x * 40.0f, v.y * 40.0f, 19.0f + 0.5f * spread(random)};
    }
    shapes.push_back(t);
    if (i % 4 == 3) {
      t[0].z += 1e-3f;
      t[1].z -= 1e-3f;
      std::swap(t[1], t[2]);
      shapes.push_back(t);
    }
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    Ref<Face> face = mesh->create_face();
    for (const Vec3& v : shapes[i]) {
      const int32_t index = mesh->add_vertex(v);
      mesh->add_normal({0, 0, -1});
      face->add_vertex_and_normal_indexed(index, index);
    }
    face->set_color(argb(255, static_cast<uint8_t>(37 * i), static_cast<uint8_t>(91 * i),
                         static_cast<uint8_t>(13 * i + 60)));
  }
  return mesh;
}

// Faces at the same depth as others, faces seen edge on and faces thinner than a pixel.
Ref<MeshBuilder> ties_and_slivers(Engine& engine) {
  Ref<MeshBuilder> mesh = engine.create_mesh_builder();
  auto add = [&](std::initializer_list<Vec3> corners, Argb colour) {
    Ref<Face> face = mesh->create_face();
    for (const Vec3& v : corners) {
      const int32_t index = mesh->add_vertex(v);
      mesh->add_normal({0, 0, -1});
      face->add_vertex_and_normal_indexed(index, index);
    }
    face->set_color(colour);
  };
  // Twin squares at one depth, the first one added keeps the pixels; a third tilted through them.
  for (Argb colour : {argb(255, 250, 0, 0), argb(255, 0, 250, 0)}) {
    add({{-2, -1, 8}, {-2, 1, 8}, {0, 1, 8}, {0, -1, 8}}, colour);
  }
  add({{-2.5f, -0.5f, 7}, {-2.5f, 0.5f, 7}, {0.5f, 0.5f, 9}, {0.5f, -0.5f, 9}},
      argb(255, 0, 0, 250));
  // Seen edge on: planes through the eye.
  add({{0.5f, -1, 4}, {0.5f, 1, 4}, {1, 1, 8}}, argb(255, 250, 250, 0));
  add({{0.2f, 0.8f, 5}, {1.2f, 0.8f, 5}, {1.6f, 1.28f, 8}}, argb(255, 250, 0, 250));
  // A fan of slivers, each far thinner than a pixel, and a long one along a row.
  for (int i = 0; i < 12; ++i) {
    const float a = 0.13f * static_cast<float>(i);
    const Vec3 tip{1.5f + 1.2f * std::cos(a), -0.2f + 1.2f * std::sin(a), 6};
    add({{1.5f, -0.2f, 6}, tip, {tip.x + 2e-4f, tip.y + 1e-4f, 6}}, argb(255, 0, 250, 250));
  }
  add({{-3, -1.5f, 6}, {3, -1.5f, 6}, {3, -1.5004f, 6}}, argb(255, 250, 250, 250));
  return mesh;
}

struct Comparison {
  int differing = 0;  // by more than 2 levels in a channel
  int worst = 0;      // the largest difference in a channel elsewhere
  int holes = 0;
  int filled = 0;  // pixels the reference filled
};

Comparison compare(const gfx::Bitmap& drawn, const gfx::Bitmap& reference) {
  Comparison c;
  auto clear = [](const gfx::Bitmap& b, int x, int y) { return b.pixel(x, y) == kClear; };
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const Color a = drawn.pixel(x, y), b = reference.pixel(x, y);
      c.filled += !clear(reference, x, y);
      const int levels =
          std::max({std::abs(red_of(a) - red_of(b)), std::abs(green_of(a) - green_of(b)),
                    std::abs(blue_of(a) - blue_of(b))});
      if (levels > 2) {
        ++c.differing;
      } else {
        c.worst = std::max(c.worst, levels);
      }
      const bool inner = x > 0 && y > 0 && x + 1 < drawn.width() && y + 1 < drawn.height();
      if (inner && clear(drawn, x, y) && !clear(reference, x, y) && !clear(drawn, x - 1, y) &&
          !clear(drawn, x + 1, y) && !clear(drawn, x, y - 1) && !clear(drawn, x, y + 1)) {
        ++c.holes;
      }
    }
  }
  return c;
}

struct SceneCase {
  const char* name;
  int width, height;
  Rect area;
  void (*build)(Pane&);
};

const SceneCase kScenes[] = {
    {"scattered triangles of every shape",
     160,
     120,
     {0, 0, 160, 120},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       p.viewport->set_back(50.0f);
       Ref<MeshBuilder> mesh = scattered_triangles(*p.engine);
       mesh->set_quality(kFlatUnlit);
       p.hang(mesh);
     }},
    {"a lit smooth sphere cut by the pane's top and bottom",
     192,
     108,
     {0, 0, 192, 108},
     [](Pane& p) {
       p.viewport->set_field(0.5f);
       p.light();
       Ref<MeshBuilder> mesh = sphere(*p.engine, 24, 48);
       mesh->set_color(argb(255, 192, 128, 64));
       Ref<Material> shiny = p.engine->create_material(20.0f);
       shiny->set_specular({0.6f, 0.6f, 0.6f});
       mesh->set_material(shiny);
       mesh->set_quality(kSmoothLit);
       p.hang(mesh, placed(0.3f, 0, 4.5f));
     }},
    {"a sphere cut open by the front distance",
     120,
     90,
     {0, 0, 120, 90},
     [](Pane& p) {
       p.viewport->set_front(1.0f);
       p.viewport->set_field(1.5f);
       p.light();
       Ref<MeshBuilder> mesh = sphere(*p.engine, 16, 32);
       mesh->set_quality(kSmoothLit);
       p.hang(mesh, placed(0.4f, 0.2f, 1.3f));
     }},
    {"solids across the edges of a pane inside the surface",
     160,
     120,
     {23, 11, 141, 97},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       p.light();
       Ref<MeshBuilder> ball = sphere(*p.engine, 20, 40);
       ball->set_quality(kSmoothLit);
       p.hang(ball, placed(-1.6f, 1.0f, 6.0f, 1.5f));
       Ref<MeshBuilder> box = cube(*p.engine);
       box->set_quality(kFlatLit);
       Matrix4 turned = placed(1.8f, -1.2f, 7.0f);
       turned.m[0][0] = 0.8f;
       turned.m[0][2] = 0.6f;
       turned.m[2][0] = -0.6f;
       turned.m[2][2] = 0.8f;
       p.hang(box, turned);
     }},
    {"mirrored and inside-out solids",
     128,
     96,
     {0, 0, 128, 96},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       p.light();
       Ref<MeshBuilder> box = cube(*p.engine);
       box->set_quality(kFlatLit);
       Matrix4 mirrored = placed(-1.5f, 0.5f, 7.0f);
       mirrored.m[0][0] = -1.0f;
       mirrored.m[1][2] = 0.5f;
       p.hang(box, mirrored);
       Ref<MeshBuilder> ball = sphere(*p.engine, 12, 24, true);
       ball->set_quality(kFlatLit);
       p.hang(ball, placed(1.5f, -0.5f, 6.0f));
     }},
    {"solids in orthographic projection",
     128,
     96,
     {0, 0, 128, 96},
     [](Pane& p) {
       p.viewport->set_field(6.0f);
       p.viewport->set_projection(Projection::kOrthographic);
       p.light();
       Ref<MeshBuilder> ball = sphere(*p.engine, 16, 32);
       ball->set_quality(kSmoothLit);
       p.hang(ball, placed(1.0f, 0, 6.0f, 1.5f));
       Ref<MeshBuilder> box = cube(*p.engine);
       box->set_quality(kFlatUnlit);
       Matrix4 turned = placed(-1.5f, 0.5f, 5.0f);
       turned.m[1][1] = 0.6f;
       turned.m[1][2] = 0.8f;
       turned.m[2][1] = -0.8f;
       turned.m[2][2] = 0.6f;
       p.hang(box, turned);
     }},
    {"faces at one depth, seen edge on and thinner than a pixel",
     160,
     120,
     {0, 0, 160, 120},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       Ref<MeshBuilder> mesh = ties_and_slivers(*p.engine);
       mesh->set_quality(kFlatUnlit);
       p.hang(mesh);
       // A cube with a square of another colour on its front side, at the same depth.
       Ref<MeshBuilder> box = cube(*p.engine);
       box->set_quality(kFlatUnlit);
       p.hang(box, placed(-1.5f, 1.2f, 9.0f, 0.5f));
       Ref<MeshBuilder> label = p.engine->create_mesh_builder();
       Ref<Face> face = label->create_face();
       for (Vec3 v : {Vec3{-1, -1, -1}, Vec3{-1, 1, -1}, Vec3{1, 1, -1}, Vec3{1, -1, -1}}) {
         label->add_normal({0, 0, -1});
         face->add_vertex_and_normal_indexed(label->add_vertex(v), 0);
       }
       label->set_color(argb(255, 255, 255, 255));
       label->set_quality(kFlatUnlit);
       p.hang(label, placed(-1.5f, 1.2f, 9.0f, 0.5f));
     }},
    {"ground reaching from the front distance far beyond the pane",
     160,
     120,
     {0, 0, 160, 120},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       p.viewport->set_back(400.0f);
       p.light();
       // Corners a few thousand units to the side just beyond the front distance land some
       // hundred thousand pixels out; one face reaches behind the camera and is cut.
       Ref<MeshBuilder> ground = p.engine->create_mesh_builder();
       for (Vec3 v : {Vec3{-3000, -1, 1.01f}, Vec3{-40, -1, 300}, Vec3{40, -1, 300},
                      Vec3{3000, -1, 1.01f}, Vec3{0, -1.5f, -5}}) {
         ground->add_vertex(v);
       }
       for (Vec3 n : {Vec3{-0.3f, 1, 0}, Vec3{0, 1, 0.2f}, Vec3{0.3f, 1, -0.2f}, Vec3{0.1f, 1, 0},
                      Vec3{0, 1, 0}}) {
         ground->add_normal(normalised(n));
       }
       for (const std::array<int32_t, 3>& corners :
            {std::array{0, 1, 2}, std::array{0, 2, 3}, std::array{0, 4, 3}}) {
         Ref<Face> face = ground->create_face();
         for (int32_t i : corners) face->add_vertex_and_normal_indexed(i, i);
       }
       ground->set_quality(kSmoothLit);
       p.hang(ground);
     }},
    {"a solid drawn as lines",
     96,
     72,
     {0, 0, 96, 72},
     [](Pane& p) {
       p.viewport->set_field(1.0f);
       Ref<MeshBuilder> ball = sphere(*p.engine, 8, 12);
       ball->set_quality(quality::kFillWireframe | quality::kLightOff);
       p.hang(ball, placed(0, 0, 5.0f, 1.5f));
     }},
};

class DrawingTest : public testkit::Fixture {};

TEST_F(DrawingTest, ScenesMatchTheReferenceWithinTheTolerance) {
  for (const SceneCase& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    Pane pane(scene.width, scene.height, scene.area);
    scene.build(pane);
    gfx::Bitmap& drawn = *pane.surface->bitmap();
    drawn.fill(kClear);
    ASSERT_TRUE(pane.engine->tick(1.0f));
    auto reference = gfx::Bitmap::create({scene.width, scene.height});
    reference->fill(kClear);
    reference::render(*pane.viewport, *reference);

    const Comparison c = compare(drawn, *reference);
    const int pixels = scene.width * scene.height;
    EXPECT_GT(c.filled, pixels / 10);
    EXPECT_LE(c.differing * 200, pixels) << c.differing << " pixels differ";
    EXPECT_LE(c.worst, 2);
    EXPECT_EQ(c.holes, 0);
  }
}

// The sides of a mesh's faces as a text, one character a face: '+' outside on the side the
// geometric normal points to, '-' on the other, '.' no closed surface.
std::string sides_of(const MeshBuilder& mesh) {
  std::string text;
  for (int8_t side : mesh.face_outsides()) text += side > 0 ? '+' : side < 0 ? '-' : '.';
  return text;
}

// A second cube beside the first in the same mesh, without its last `missing` sides.
void add_cube(MeshBuilder& mesh, const MeshBuilder& model, const Vec3& offset, int missing) {
  for (int32_t f = 0; f + missing < model.face_count(); ++f) {
    Ref<Face> face = mesh.create_face();
    for (const auto& c : model.face(f)->corners()) {
      const int32_t v = mesh.add_vertex(model.vertices()[static_cast<size_t>(c.vertex)] + offset);
      mesh.add_normal({});
      face->add_vertex_and_normal_indexed(v, v);
    }
  }
}

TEST_F(DrawingTest, FacesThatCloseUpKnowWhereTheirOutsideIs) {
  Ref<Engine> engine = Engine::create();
  struct Case {
    const char* name;
    Ref<MeshBuilder> mesh;
    std::string sides;
  };
  std::vector<Case> cases;
  cases.push_back({"a cube whose sides meet at vertices of their own", cube(*engine), "++++++"});
  {
    Ref<MeshBuilder> twice = cube(*engine);
    add_cube(*twice, *cube(*engine), {3, 0, 0}, 1);
    cases.push_back({"a whole cube and one with a side missing", twice, "++++++....."});
  }
  {
    Ref<MeshBuilder> reversed = engine->create_mesh_builder();
    add_cube(*reversed, *cube(*engine), {}, 0);
    const Face* last = reversed->face(5);
    std::vector<int32_t> corners;
    for (const auto& c : last->corners()) corners.push_back(c.vertex);
    Ref<Face> turned = reversed->create_face();
    for (auto i = corners.rbegin(); i != corners.rend(); ++i)
      turned->add_vertex_and_normal_indexed(*i, 0);
    cases.push_back({"a cube with a side twice, once each way round", reversed, "......."});
  }
  {
    Ref<MeshBuilder> sheet = engine->create_mesh_builder();
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}) sheet->add_vertex(v);
    sheet->add_normal({});
    for (const std::array<int32_t, 3>& order : {std::array{0, 1, 2}, std::array{0, 2, 1}}) {
      Ref<Face> face = sheet->create_face();
      for (int32_t i : order) face->add_vertex_and_normal_indexed(i, 0);
    }
    cases.push_back({"two faces back to back enclose nothing", sheet, ".."});
  }
  {
    Ref<MeshBuilder> gap = cube(*engine);
    gap->set_vertex(0, gap->vertices()[0] + Vec3{0, 0, -0.01f});
    cases.push_back({"a cube with a corner pulled apart", gap, "......"});
  }
  {
    Ref<MeshBuilder> near = cube(*engine);
    near->set_vertex(0, near->vertices()[0] + Vec3{0, 0, -1e-7f});
    cases.push_back({"a cube with a corner apart by less than a millionth", near, "++++++"});
  }
  for (const Case& c : cases) EXPECT_EQ(sides_of(*c.mesh), c.sides) << c.name;

  // A sphere's poles: the faces there shrink to lines and belong to no surface; the rest close up,
  // the other way round when every face is reversed.
  const std::string ball = sides_of(*sphere(*engine, 6, 8));
  const std::string turned = sides_of(*sphere(*engine, 6, 8, true));
  ASSERT_EQ(ball.size(), 96u);
  for (size_t f = 0; f < ball.size(); ++f) {
    const bool pole = (f < 16 && f % 2 == 1) || (f >= 80 && f % 2 == 0);
    EXPECT_EQ(ball[f], pole ? '.' : '+') << f;
    EXPECT_EQ(turned[f], pole ? '.' : '-') << f;
  }
}

TEST_F(DrawingTest, TheOutsidesFollowChangesToTheMesh) {
  Ref<Engine> engine = Engine::create();
  Ref<MeshBuilder> mesh = cube(*engine);
  EXPECT_EQ(sides_of(*mesh), "++++++");
  mesh->scale(-1.0f, 1.0f, 1.0f);  // mirrored: each face now turns the other way
  EXPECT_EQ(sides_of(*mesh), "------");
  mesh->translate(5.0f, 0.0f, 0.0f);
  EXPECT_EQ(sides_of(*mesh), "------");
  const Vec3 corner = mesh->vertices()[0];
  mesh->set_vertex(0, corner + Vec3{0, 0.5f, 0});
  EXPECT_EQ(sides_of(*mesh), "......");
  mesh->set_vertex(0, corner);
  EXPECT_EQ(sides_of(*mesh), "------");
  mesh->create_face();  // a face without corners draws nothing and changes nothing
  EXPECT_EQ(sides_of(*mesh), "------.");
  Ref<Face> extra = mesh->create_face();
  for (int32_t i : {0, 1, 2}) extra->add_vertex_and_normal_indexed(i, 0);
  EXPECT_EQ(sides_of(*mesh), "........");
}

}  // namespace
}  // namespace plat::rm3d
