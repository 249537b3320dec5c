// Solids of the scene library: the meshes they build (counts, corners, winding), their sizes,
// the refused side counts and levels, a flat size that can be resized again, and memory that
// runs out.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "scene3d/CS3dCone.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dCylinder.h"
#include "scene3d/CS3dEllipsoid.h"
#include "scene3d/CS3dSphere.h"
#include "scene3d/S3dMemory.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/tests/SceneFixture.h"
#include "scene3d/tests/ShapeChecks.h"

namespace {

using SolidTest = SceneFixture;

using shapecheck::ExpectNear;
using shapecheck::Faces;
using shapecheck::V;
using shapecheck::Vertices;

// The extent of the vertices along each axis.
C3Vector Extent(const CS3dVertexShape& shape) {
  // The limits start crossed over, so the first vertex replaces both. A shape without vertices
  // would give -2e30 along each axis, so the mesh must not be empty.
  C3Vector low(1e30, 1e30, 1e30), high(-1e30, -1e30, -1e30);
  for (const C3Vector& p : Vertices(shape)) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], p[axis]);
      high[axis] = std::max(high[axis], p[axis]);
    }
  }
  return s3d::Sub(high, low);
}

// Every face turned inwards: (B - A) x (C - A) points towards the solid's centre (the mean of
// its vertices); every edge run once each way by two faces.
void ExpectClosedAndInward(CS3dPolygonalShape& shape) {
  const std::vector<C3Vector> points = Vertices(shape);
  C3Vector centre;
  for (const C3Vector& p : points) centre = s3d::Add(centre, p);
  // This divides by the number of vertices, so the mesh must have some. The mean must also lie
  // inside the solid for the direction test below to mean anything.
  centre = s3d::Mul(centre, 1.0 / static_cast<double>(points.size()));
  std::map<std::pair<int32_t, int32_t>, int> edges;
  for (const std::vector<int32_t>& face : Faces(shape)) {
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_GE(face.size(), 3u);
    const C3Vector& a = points[static_cast<size_t>(face[0])];
    const C3Vector& b = points[static_cast<size_t>(face[1])];
    const C3Vector& c = points[static_cast<size_t>(face[2])];
    const C3Vector normal = s3d::Cross(s3d::Sub(b, a), s3d::Sub(c, a));
    // For the bottom of a unit cube the normal is (0, 0, 1) and the corner lies 0.5 below the
    // centre, which gives -0.5. A flattened solid gives 0 and would fail, so only solids with
    // volume are passed in.
    EXPECT_LT(s3d::Dot(normal, s3d::Sub(a, centre)), 0.0) << "a face turned outwards";
    // Edges are counted with their direction, and the modulo joins the last corner to the first. A
    // cube's six quads give 24 entries, each with its reverse from the neighbouring face.
    for (size_t i = 0; i < face.size(); ++i) ++edges[{face[i], face[(i + 1) % face.size()]}];
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

TEST_F(SolidTest, CuboidSizesTakeTheirZeroRules) {
  const struct {
    C3Vector given, stored;
  } cases[] = {
      {V(2, 0, 0), V(2, 2, 0)}, {V(2, 0, 3), V(2, 2, 3)}, {V(1, 1, 0.001), V(1, 1, 0.001)}};
  // A zero second size takes the first, so (2, 0, 3) becomes (2, 2, 3), while a zero third size
  // stays and makes the box flat. The value 0.001 shows that small sizes are not taken for zero.
  for (const auto& c : cases) {
    CS3dCuboid cuboid(c.given.x, c.given.y, c.given.z);
    EXPECT_TRUE(cuboid.IsType("CS3dCuboid"));
    EXPECT_EQ(cuboid.GetSize(), c.stored);
    EXPECT_EQ(cuboid.GetVertexCount(), 8);
    EXPECT_EQ(cuboid.GetFaceCount(), 6);
    EXPECT_EQ(cuboid.GetDrawMode(), 2);
    ExpectNear(Extent(cuboid), c.stored);
  }
  CS3dCuboid cube(1, 1, 1);
  ExpectClosedAndInward(cube);
}

TEST_F(SolidTest, AFlatSolidCanBeResizedWithoutNaN) {
  // A size of 0 flattens the box; resizing it later gives it its full size again.
  CS3dCuboid cuboid(2, 0, 0);
  // The old height is 0, so scaling by new size over old size would divide by zero. The vertices
  // have to come out finite and at the full new size.
  cuboid.SetSize({3, 4, 5});
  for (const C3Vector& p : Vertices(cuboid)) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  ExpectNear(Extent(cuboid), V(3, 4, 5));
  EXPECT_EQ(cuboid.GetSize(), C3Vector(3, 4, 5));
  // Flattened twice over and back.
  cuboid.SetSize({0, 0, 0});
  ExpectNear(Extent(cuboid), V(0, 0, 0));
  // One axis stays flat while the other two grow, so each axis has to recover from zero on its
  // own.
  cuboid.SetSize({1, 2, 0});
  cuboid.SetSize({1, 1, 1});
  ExpectNear(Extent(cuboid), V(1, 1, 1));
  ExpectClosedAndInward(cuboid);
  // A sphere of radius 0 grows again.
  CS3dSphere sphere(0.0, 1);
  sphere.SetRadius(2.0);
  ExpectNear(Vertices(sphere)[0], V(0, 0, 2));
  // Factors that are not finite are refused.
  cuboid.CS3dVertexShape::SetSize(INFINITY, 1, 1);
  ExpectNear(Extent(cuboid), V(1, 1, 1));
}

TEST_F(SolidTest, SphereOfLevelOneHasItsRingsAndPoles) {
  CS3dSphere sphere(0.5, 1);
  EXPECT_TRUE(sphere.IsType("CS3dSphere"));
  // One pole, rings of 5, 10, 10, 10 and 5 and the other pole make 42.
  EXPECT_EQ(sphere.GetVertexCount(), 42);
  EXPECT_EQ(sphere.GetFaceCount(), 80);
  EXPECT_EQ(sphere.GetDrawMode(), 4);
  const std::vector<C3Vector> points = Vertices(sphere);
  ExpectNear(points[0], V(0, 0, 0.5));
  ExpectNear(points[41], V(0, 0, -0.5));
  // Rings of 5, 10, 10, 10, 5 at 30, 60, 90, 120 and 150 degrees from the north pole.
  const int ring_sizes[] = {5, 10, 10, 10, 5};
  // Index 0 is the north pole, so the rings fill 1 to 40 and the south pole is 41. The first ring
  // lies at 0.5 * cos 30 degrees = 0.433.
  size_t at = 1;
  for (int k = 0; k < 5; ++k) {
    const double z = 0.5 * std::cos((k + 1) * 30.0 * M_PI / 180.0);
    for (int j = 0; j < ring_sizes[k]; ++j, ++at) EXPECT_NEAR(points[at].z, z, 1e-5) << at;
  }
  const std::vector<std::vector<int32_t>> faces = Faces(sphere);
  // These pin the exact numbering, not just the shape: 1 to 5 are the first ring, 6 to 15 the
  // second and 16 to 25 the third, so face 11 joins the second ring to the third.
  EXPECT_EQ(faces[0], (std::vector<int32_t>{1, 5, 0}));
  EXPECT_EQ(faces[1], (std::vector<int32_t>{5, 1, 15}));
  EXPECT_EQ(faces[2], (std::vector<int32_t>{5, 4, 0}));
  EXPECT_EQ(faces[3], (std::vector<int32_t>{4, 5, 13}));
  EXPECT_EQ(faces[10], (std::vector<int32_t>{6, 15, 1}));
  EXPECT_EQ(faces[11], (std::vector<int32_t>{15, 6, 25}));

  sphere.SetRadius(1.0);
  ExpectNear(Vertices(sphere)[0], V(0, 0, 1.0));
  EXPECT_EQ(sphere.GetRadius(), 1.0);
  EXPECT_EQ(sphere.GetA(), 1.0);
}

TEST_F(SolidTest, EllipsoidsOfEveryLevelAreClosedAndTurnedInwards) {
  // Each level splits a triangle into four: 20 * 4^level faces and 10 * 4^level + 2 vertices, so
  // level 2 has 320 and 162.
  const int32_t counts[5][2] = {{12, 20}, {42, 80}, {162, 320}, {642, 1280}, {2562, 5120}};
  for (int32_t level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    CS3dEllipsoid ellipsoid(1, 2, 3, level);
    EXPECT_TRUE(ellipsoid.IsType("CS3dEllipsoid"));
    EXPECT_EQ(ellipsoid.GetVertexCount(), counts[level][0]);
    EXPECT_EQ(ellipsoid.GetFaceCount(), counts[level][1]);
    // Every triangle takes four entries, its three corners and an end mark.
    EXPECT_EQ(ellipsoid.GetIndexCount(), 4 * counts[level][1]);
    ExpectClosedAndInward(ellipsoid);
    const std::vector<C3Vector> points = Vertices(ellipsoid);
    ExpectNear(points.front(), V(0, 0, 3));
    ExpectNear(points.back(), V(0, 0, -3));
    for (const C3Vector& p : points)
      EXPECT_NEAR(p.x * p.x + p.y * p.y / 4 + p.z * p.z / 9, 1.0, 1e-5);
  }
  CS3dEllipsoid level0(1, 1, 1, 0);
  const std::vector<std::vector<int32_t>> faces = Faces(level0);
  EXPECT_EQ(faces[0], (std::vector<int32_t>{1, 5, 0}));
  EXPECT_EQ(faces[1], (std::vector<int32_t>{5, 1, 10}));
  EXPECT_EQ(faces[18], (std::vector<int32_t>{9, 10, 11}));
  EXPECT_EQ(faces[19], (std::vector<int32_t>{10, 9, 5}));
}

TEST_F(SolidTest, CylindersConesAndTruncatedConesBuildTheirMeshes) {
  CS3dCylinder cylinder(1, 1, 32);
  EXPECT_TRUE(cylinder.IsType("CS3dCylinder"));
  EXPECT_EQ(cylinder.GetVertexCount(), 64);
  EXPECT_EQ(cylinder.GetFaceCount(), 34);
  // The 32 side quads take 5 entries each and the two caps 33 each, end marks included: 160 + 66 =
  // 226.
  EXPECT_EQ(cylinder.GetIndexCount(), 226);
  EXPECT_EQ(cylinder.GetDrawMode(), 4);
  ExpectNear(Vertices(cylinder)[0], V(1, 0, 0.5));
  ExpectNear(Vertices(cylinder)[32], V(1, 0, -0.5));
  ExpectClosedAndInward(cylinder);

  CS3dCone cone(0.2, 1, 8);
  EXPECT_TRUE(cone.IsType("CS3dCone"));
  EXPECT_EQ(cone.GetVertexCount(), 9);
  EXPECT_EQ(cone.GetFaceCount(), 9);
  // Eight side triangles of 4 entries and a base of 9 make 41, which is 5 * 9 - 4.
  EXPECT_EQ(cone.GetIndexCount(), 5 * 9 - 4);
  ExpectNear(Vertices(cone)[0], V(0, 0, 0.2));
  for (size_t k = 1; k < 9; ++k) EXPECT_NEAR(Vertices(cone)[k].z, 0.0, 1e-6);
  // The base lies at z = 0, but the apex lifts the mean of the nine vertices to 0.2 / 9 = 0.022,
  // so the centre is still inside the cone.
  ExpectClosedAndInward(cone);

  CS3dTruncatedCone truncated(0.8, 1.2, 0.8, 16);
  EXPECT_TRUE(truncated.IsType("CS3dTruncatedCone"));
  const std::vector<C3Vector> points = Vertices(truncated);
  // The second argument is the radius of the upper ring, which comes first in the mesh; the lower
  // ring starts at vertex 16.
  EXPECT_NEAR(s3d::Length(V(points[0].x, points[0].y, 0)), 1.2, 1e-5);
  EXPECT_NEAR(points[0].z, 0.4, 1e-6);
  EXPECT_NEAR(s3d::Length(V(points[16].x, points[16].y, 0)), 0.8, 1e-5);
  ExpectClosedAndInward(truncated);

  // Copies carry the mesh and the parameters.
  CS3dCylinder copy(cylinder);
  EXPECT_EQ(copy.GetIndexCount(), 226);
  EXPECT_EQ(copy.GetLength(), 1.0);
  EXPECT_TRUE(copy.IsType("CS3dCylinder"));
}

TEST_F(SolidTest, TooFewSidesAndLevelsOutOfRangeBuildNothing) {
  // Three sides are the fewest that enclose an area, so 2 is the last count to be refused.
  for (uint16_t sides : {0, 1, 2}) {
    CS3dCylinder cylinder(1, 1, sides);
    EXPECT_EQ(cylinder.GetVertexCount(), 0);
    EXPECT_EQ(cylinder.GetFaceCount(), 0);
    CS3dCone cone(1, 1, sides);
    EXPECT_EQ(cone.GetVertexCount(), 0);
    CS3dTruncatedCone truncated(1, 1, 1, sides);
    EXPECT_EQ(truncated.GetFaceCount(), 0);
  }
  // Level 4 is the highest that builds, so -1 and 5 lie just outside the range at either end.
  for (int32_t level : {-1, 5, 31}) {
    CS3dEllipsoid ellipsoid(1, 1, 1, level);
    EXPECT_EQ(ellipsoid.GetVertexCount(), 0);
    EXPECT_EQ(ellipsoid.GetFaceCount(), 0);
    // Still usable as a node.
    ellipsoid.SetSize(2, 2, 2);
    ellipsoid.SetColour(0x0000FF00, -1);
  }
}

TEST_F(SolidTest, ABuilderOutOfMemoryReportsAndLeavesAnEmptyMesh) {
  // The ellipsoid expects the sphere's location because its mesh comes from the sphere's builder.
  // The functions return the base type so that one loop can check every solid.
  const struct {
    const char* location;
    std::function<std::unique_ptr<CS3dPolygonalShape>()> make;
  } cases[] = {
      {"CS3dCuboid::SetAttributes()", [] { return std::make_unique<CS3dCuboid>(1, 1, 1); }},
      {"CS3dSphere::SetAttributes()", [] { return std::make_unique<CS3dSphere>(1, 2); }},
      {"CS3dSphere::SetAttributes()", [] { return std::make_unique<CS3dEllipsoid>(1, 1, 1, 0); }},
      {"CS3dCylinder::SetAttributes()", [] { return std::make_unique<CS3dCylinder>(1, 1, 8); }},
      {"CS3dCone::SetAttributes()", [] { return std::make_unique<CS3dCone>(1, 1, 8); }},
      {"CS3dTruncatedCone::SetAttributes()",
       [] { return std::make_unique<CS3dTruncatedCone>(1, 1, 2, 8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    prompts().expect_message_box().with_text(std::string("Out of memory error in function ") +
                                             c.location);
    // The constructor builds the mesh, so both the expected message and the failure have to be in
    // place before the shape is made.
    s3d_memory_seam::FailNext();
    std::unique_ptr<CS3dPolygonalShape> shape = c.make();
    EXPECT_EQ(shape->GetIndexCount(), 0);
    // The vertices may be missing or all zero; the loop accepts both.
    for (const C3Vector& p : Vertices(*shape)) EXPECT_EQ(p, C3Vector());
    shape->SetColour(0x000000FF, -1);
  }
  // Clears the seam so that no state of it reaches the tests that follow.
  s3d_memory_seam::Reset();
}

}  // namespace
