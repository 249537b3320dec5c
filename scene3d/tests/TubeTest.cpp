// Generated meshes: tubes along muscle paths and trajectories (rings, frames, faces, paths longer
// than the tube) and the two-coloured octahedron of the centre of mass.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "scene3d/S3dVectorMath.h"
#include "scene3d/VMassCentreShape.h"
#include "scene3d/VSnakeShape.h"
#include "scene3d/tests/SceneFixture.h"
#include "scene3d/tests/ShapeChecks.h"

namespace {

using TubeTest = SceneFixture;

using shapecheck::ExpectNear;
using shapecheck::Faces;
using shapecheck::V;
using shapecheck::Vertices;

// The mean of a ring's points and its largest distance from it.
std::pair<C3Vector, double> Ring(const std::vector<C3Vector>& points, int n, int ring) {
  C3Vector centre;
  for (int k = 0; k < n; ++k) centre = s3d::Add(centre, points[static_cast<size_t>(n * ring + k)]);
  centre = s3d::Mul(centre, 1.0 / n);
  double radius = 0.0;
  for (int k = 0; k < n; ++k)
    radius =
        std::max(radius, s3d::Length(s3d::Sub(points[static_cast<size_t>(n * ring + k)], centre)));
  return {centre, radius};
}

TEST_F(TubeTest, AMuscleTubeTapersAtItsEndsAndFillsItsSpareRings) {
  VMuscleShape muscle(0.01, 18, 12);
  EXPECT_TRUE(muscle.IsType("CS3dCylinder"));
  const C3Vector path[] = {V(0, 0, 0), V(0.3, 0.4, 0)};
  ASSERT_TRUE(muscle.SetPath(path));
  const std::vector<C3Vector> points = Vertices(muscle);
  // Rings 0 and 1 are end contours, 2 % of the radius; the third collapses onto ring 1's last
  // point.
  for (int ring = 0; ring < 2; ++ring) {
    const auto [centre, radius] = Ring(points, 6, ring);
    ExpectNear(centre, path[ring]);
    EXPECT_NEAR(radius, 0.0002, 1e-8);
  }
  for (size_t i = 12; i < 18; ++i) EXPECT_EQ(points[i], points[11]);
  const std::vector<std::vector<int32_t>> faces = Faces(muscle);
  ASSERT_EQ(faces.size(), 12u);
  EXPECT_EQ(faces[0], (std::vector<int32_t>{0, 1, 7, 6}));
  EXPECT_EQ(faces[5], (std::vector<int32_t>{5, 0, 6, 11}));
  EXPECT_EQ(faces[11], (std::vector<int32_t>{11, 6, 12, 17}));

  // The body takes the radius between the ends; a new radius shows at the next path.
  const C3Vector three[] = {V(0, 0, 0), V(0, 0, 1), V(0, 0, 2)};
  ASSERT_TRUE(muscle.SetPath(three));
  EXPECT_NEAR(Ring(Vertices(muscle), 6, 1).second, 0.01, 1e-6);
  muscle.SetRadius(0.05);
  EXPECT_NEAR(Ring(Vertices(muscle), 6, 1).second, 0.01, 1e-6);
  ASSERT_TRUE(muscle.SetPath(three));
  EXPECT_NEAR(Ring(Vertices(muscle), 6, 1).second, 0.05, 1e-6);
  EXPECT_NEAR(Ring(Vertices(muscle), 6, 0).second, 0.001, 1e-6);
}

TEST_F(TubeTest, AStraightTrajectoryKeepsItsCrossAxes) {
  VSnakeShape snake(0.002, 3);
  EXPECT_EQ(snake.GetVertexCount(), 12);
  EXPECT_EQ(snake.GetFaceCount(), 8);
  const C3Vector path[] = {V(0, 0, 0), V(1, 1, 1), V(2, 2, 2)};
  ASSERT_TRUE(snake.SetPath(path));
  const std::vector<C3Vector> points = Vertices(snake);
  for (int ring = 1; ring < 3; ++ring) {
    for (int k = 0; k < 4; ++k) {
      ExpectNear(s3d::Sub(points[static_cast<size_t>(4 * ring + k)], path[ring]),
                 s3d::Sub(points[static_cast<size_t>(k)], path[0]));
    }
  }
  // The contour's first point lies on the frame's second row, the next 90 degrees towards the
  // negative third row.
  const C3Matrix& frame = snake.GetFrame();
  ExpectNear(s3d::Sub(points[8], path[2]), s3d::Mul(frame[1], 0.002));
  ExpectNear(s3d::Sub(points[9], path[2]), s3d::Mul(frame[2], -0.002));
  EXPECT_EQ(Faces(snake)[7], (std::vector<int32_t>{7, 4, 8, 11}));
}

TEST_F(TubeTest, ATurnTurnsTheRingByTheCentralDifference) {
  VSnakeShape snake(0.1, 3);
  const C3Vector path[] = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0)};
  ASSERT_TRUE(snake.SetPath(path));
  const std::vector<C3Vector> points = Vertices(snake);
  // The middle ring lies across the half-way direction (1, 1, 0) / sqrt 2.
  const C3Vector half = s3d::Normalised(V(1, 1, 0));
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(s3d::Dot(s3d::Sub(points[static_cast<size_t>(4 + k)], path[1]), half), 0.0, 1e-6);
  // The last ring lies across the last segment's direction.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(points[static_cast<size_t>(8 + k)].y, 1.0, 1e-6);
  // Axis-parallel first segments still get a frame across them.
  for (const C3Vector& start : {V(0, 0, 1), V(0, 1, 0), V(1, 0, 0), V(0, 0, -1)}) {
    const C3Vector axis[] = {V(0, 0, 0), start};
    ASSERT_TRUE(snake.SetPath(axis));
    for (const C3Vector& p : Vertices(snake)) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    EXPECT_NEAR(Ring(Vertices(snake), 4, 0).second, 0.1, 1e-6);
  }
}

TEST_F(TubeTest, PathsBeyondTheTubeStayInsideItsMesh) {
  // Three rings, a path of ten points, and more faces than ring pairs: no index leaves the mesh
  // (the strict prompts would catch a refused face's error report) and the tube ends at the
  // path's last point.
  VMuscleShape muscle(0.01, 18, 30);
  std::vector<C3Vector> path;
  for (int i = 0; i < 10; ++i) path.push_back(V(0, 0, i));
  ASSERT_TRUE(muscle.SetPath(path));
  EXPECT_EQ(muscle.GetIndexCount(), 30 * 5);
  for (const std::vector<int32_t>& face : Faces(muscle)) {
    for (int32_t index : face) EXPECT_LT(index, 18);
  }
  const std::vector<C3Vector> points = Vertices(muscle);
  ExpectNear(Ring(points, 6, 2).first, V(0, 0, 9));
  ExpectNear(Ring(points, 6, 1).first, V(0, 0, 1));

  // Fewer than two points are refused and the tube stays as it was.
  const C3Vector one[] = {V(5, 5, 5)};
  EXPECT_FALSE(muscle.SetPath(one));
  EXPECT_FALSE(muscle.SetPath({}));
  EXPECT_EQ(Vertices(muscle), points);
  // A repeated end point leaves the frame as it was.
  const C3Vector repeated[] = {V(0, 0, 0), V(0, 0, 1), V(0, 0, 1)};
  ASSERT_TRUE(muscle.SetPath(repeated));
  for (const C3Vector& p : Vertices(muscle)) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST_F(TubeTest, TheCentreOfMassOctahedronAlternatesItsHalves) {
  VMassCentreShape symbol(0x000000FF, 0x00FF0000, 0.05);
  EXPECT_TRUE(symbol.IsType("CS3dSphere"));
  VBlackFaces* black = symbol.GetBlackFaces();
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(symbol.GetFirstChild(), black);
  EXPECT_EQ(symbol.GetColour(), 0x000000FFu);
  EXPECT_EQ(black->GetColour(), 0x00FF0000u);
  ExpectNear(Vertices(symbol)[0], V(0, 0, 0.05));
  ExpectNear(Vertices(*black)[3], V(-0.05, 0, 0));

  // Every edge lies between a white and a black face, and together they close the solid.
  std::map<std::pair<int32_t, int32_t>, int> owner;
  for (const auto& face : Faces(symbol))
    for (size_t i = 0; i < 3; ++i) owner[{face[i], face[(i + 1) % 3]}] = 1;
  for (const auto& face : Faces(*black))
    for (size_t i = 0; i < 3; ++i) owner[{face[i], face[(i + 1) % 3]}] = 2;
  EXPECT_EQ(owner.size(), 24u);
  for (const auto& [edge, half] : owner) {
    const auto back = owner.find({edge.second, edge.first});
    ASSERT_NE(back, owner.end());
    EXPECT_NE(back->second, half);
  }

  symbol.SetHalfColour(true, 0x0000FF00);
  EXPECT_EQ(black->GetColour(), 0x0000FF00u);
  EXPECT_EQ(symbol.GetColour(), 0x000000FFu);
  symbol.SetHalfColour(false, 0x00FFFFFF);
  EXPECT_EQ(black->GetColour(), 0x00FFFFFFu);
}

}  // namespace
