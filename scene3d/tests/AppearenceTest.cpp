// Appearances: colours and highlight, the two-ended shapes stretched between their ends (axes,
// length fraction, relative and absolute thickness), and the shapes of the other kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datamodel/VMusclePointArray.h"
#include "datamodel/VVectorArray.h"
#include "prefstore/VPreferences.h"
#include "scene3d/CS3dCone.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dSphere.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VAppearenceOrthogonal.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VMassCentreShape.h"
#include "scene3d/VSnakeShape.h"
#include "scene3d/tests/SceneFixture.h"
#include "scene3d/tests/ShapeChecks.h"

namespace {

// Differs from the other colours these tests use, so a match proves that the highlight is shown
// and not a normal colour.
constexpr uint32_t kHighlight = 0x00FF00FF;

// Pins the picked-object colour for the length of a test. The preferences are one shared instance,
// so the value found there is kept in saved_ and put back afterwards.
class AppearenceTest : public SceneFixture {
 protected:
  // The colour is set before the test body runs, so that the appearances made there find it.
  void SetUp() override {
    SceneFixture::SetUp();
    VPreferences& prefs = VPreferences::Instance();
    saved_ = prefs.picked_object_colour;
    prefs.picked_object_colour = kHighlight;
  }
  // Restores the preference before the base fixture is taken down, so that later tests do not
  // inherit kHighlight.
  void TearDown() override {
    VPreferences::Instance().picked_object_colour = saved_;
    SceneFixture::TearDown();
  }
  uint32_t saved_ = 0;
};

using shapecheck::V;
using shapecheck::Vertices;

// Compares component by component, so a failure names the axis that is off. Checks on mesh
// vertices pass a looser 1e-7.
void ExpectNearTight(const C3Vector& a, const C3Vector& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The widest distance of a shape's vertices from the z axis.
double Girth(const CS3dVertexShape& shape) {
  // This is a radius, not a width: a rod 0.04 thick has a girth of 0.02. Starting at 0 makes a
  // shape without vertices answer 0.
  double girth = 0.0;
  for (const C3Vector& p : Vertices(shape)) girth = std::max(girth, std::hypot(p.x, p.y));
  return girth;
}

// The appearance must have a node, since it is dereferenced unchecked; a node that is not a
// primitive makes the reference cast throw and fails the test.
uint32_t ColourOf(const VAppearence& appearence) {
  return dynamic_cast<CS3dPrimitive&>(*appearence.GetNode()).GetColour();
}

TEST_F(AppearenceTest, HighlightWinsOverANewColourUntilItIsTurnedOff) {
  VAppearenceCylinder cylinder(0x000000FF, 2);
  EXPECT_EQ(cylinder.GetHighlightColour(), kHighlight);
  EXPECT_EQ(ColourOf(cylinder), 0x000000FFu);
  cylinder.SetHighlight(true);
  EXPECT_EQ(ColourOf(cylinder), kHighlight);
  // A colour set during the highlight is only remembered. It shows once the highlight goes, which
  // is why the last colour is 0x0000FF00 and not the first 0x000000FF.
  cylinder.SetColour(0x0000FF00);
  EXPECT_EQ(ColourOf(cylinder), kHighlight);
  cylinder.SetHighlight(false);
  EXPECT_EQ(ColourOf(cylinder), 0x0000FF00u);
  cylinder.SetDrawMode(0);
  EXPECT_EQ(dynamic_cast<CS3dVertexShape&>(*cylinder.GetNode()).GetDrawMode(), 0);

  // The marker takes its first colour from the highlight call.
  VAppearenceMarker marker(0x00123456, 0.014);
  EXPECT_EQ(marker.GetSphere()->GetVertexCount(), 42);
  // The marker is given a diameter: 0.014 makes a radius of 0.007.
  EXPECT_NEAR(marker.GetSphere()->GetRadius(), 0.007, 1e-12);
  marker.SetHighlight(false);
  EXPECT_EQ(ColourOf(marker), 0x00123456u);
  marker.SetDiameter(0.02);
  // The first vertex lies on the sphere's z axis, so its z is the radius: 0.02 / 2 = 0.01.
  EXPECT_NEAR(Vertices(*marker.GetSphere())[0].z, 0.01, 1e-7);
}

TEST_F(AppearenceTest, EndsCloserThanAMicrometreCollapseTheShapeUntilTheyPartAgain) {
  VAppearenceRod rod(0x00FFFFFF, false, 1.0, 0.01);
  // The ends are 0.0000005 apart, half the limit. The whole matrix becomes zero, its translation
  // included, instead of being divided by a tiny length.
  rod.SetEnds(V(1, 1, 1), V(1, 1, 1.0000005));
  C3Matrix zero;
  zero.SetZero();
  EXPECT_EQ(rod.GetNode()->GetTransform(), zero);
  rod.SetEnds(V(1, 1, 1), V(1, 1, 3));
  ExpectNearTight(rod.GetNode()->GetTransform()[2], V(0, 0, 2));
  ExpectNearTight(rod.GetNode()->GetTransform().Translation(), V(1, 1, 1));
}

TEST_F(AppearenceTest, CrossAxesSwitchAtAYOf071) {
  // The limit belongs to the first rule: a y of exactly 0.71 uses ez, 0.7099 uses ey. The
  // comparison is signed, so y = -1 also uses ey, although ey x u is then the zero vector.
  const struct {
    C3Vector direction;
    bool from_z;  // b from ez x u, else a from ey x u
  } cases[] = {{V(std::sqrt(1 - 0.71 * 0.71), 0.71, 0), true},
               {V(std::sqrt(1 - 0.7099 * 0.7099), 0.7099, 0), false},
               {V(0, -1, 0), false}};
  for (const auto& c : cases) {
    VAppearenceLine line(0x00FFFFFF, false, 1.0, 0.01);
    line.SetEnds(V(0, 0, 0), c.direction);
    const C3Matrix& t = line.GetNode()->GetTransform();
    const C3Vector u = c.direction;
    // Both rules give a x b = u for a unit direction; they differ in which axis is found first and
    // so in how the shape is turned about its length.
    if (c.from_z) {
      ExpectNearTight(t[1], s3d::Normalised(s3d::Cross(V(0, 0, 1), u)));
      ExpectNearTight(t[0], s3d::Normalised(s3d::Cross(t[1], u)));
    } else {
      ExpectNearTight(t[0], s3d::Normalised(s3d::Cross(V(0, 1, 0), u)));
      ExpectNearTight(t[1], s3d::Normalised(s3d::Cross(u, t[0])));
    }
    // Matters for the direction (0, -1, 0), where normalising a zero cross product must not leave
    // NaN or infinity in the matrix.
    for (const C3Vector& row : {t[0], t[1], t[2]}) EXPECT_TRUE(std::isfinite(s3d::Length(row)));
  }
}

TEST_F(AppearenceTest, TheLengthFractionCoversTheMiddleOfTheSegment) {
  VAppearenceRod rod(0x00FFFFFF, false, 0.5, 0.01);
  // Half of a length of 4 is 2, and the rest is split evenly between both ends, so the rod starts
  // at (4 - 2) / 2 = 1.
  rod.SetEnds(V(0, 0, 0), V(0, 0, 4));
  ExpectNearTight(rod.GetNode()->GetTransform()[2], V(0, 0, 2));
  ExpectNearTight(rod.GetNode()->GetTransform().Translation(), V(0, 0, 1));
  rod.SetLengthFraction(1.0);
  rod.SetEnds(V(0, 0, 0), V(0, 0, 4));
  ExpectNearTight(rod.GetNode()->GetTransform()[2], V(0, 0, 4));
  ExpectNearTight(rod.GetNode()->GetTransform().Translation(), V(0, 0, 0));
}

// The drawn cross-section of a rod: the mesh's girth times the transform's cross scale.
double DrawnGirth(VAppearenceRod& rod) {
  // Both factors are needed: an absolute thickness is in the mesh, while a relative one shows up
  // through the cross scale, which is the length of the transform's first row.
  const auto& shape = dynamic_cast<CS3dVertexShape&>(*rod.GetNode());
  return Girth(shape) * s3d::Length(rod.GetNode()->GetTransform()[0]);
}

TEST_F(AppearenceTest, RelativeSticksGrowWithTheirLengthAbsoluteOnesKeepTheirThickness) {
  VAppearenceRod relative(0x00FFFFFF, true, 1.0, 0.1);
  VAppearenceRod absolute(0x00FFFFFF, false, 1.0, 0.1);
  relative.SetEnds(V(0, 0, 0), V(0, 0, 1));
  absolute.SetEnds(V(0, 0, 0), V(0, 0, 1));
  // Measured before the ends move, because the same two rods are stretched again below.
  const double relative_short = DrawnGirth(relative), absolute_short = DrawnGirth(absolute);
  relative.SetEnds(V(0, 0, 0), V(0, 0, 2));
  absolute.SetEnds(V(0, 0, 0), V(0, 0, 2));
  EXPECT_NEAR(DrawnGirth(relative), 2 * relative_short, 1e-6);
  EXPECT_NEAR(DrawnGirth(absolute), absolute_short, 1e-6);
  // A rod made in relative mode draws the relative thickness times the shown length across:
  // 0.1 x 2 = 0.2 wide, as one switched into relative mode does.
  EXPECT_NEAR(DrawnGirth(relative), 0.1, 1e-6);
  absolute.SetThickness(true, 0.1);
  absolute.SetEnds(V(0, 0, 0), V(0, 0, 2));
  EXPECT_NEAR(DrawnGirth(absolute), DrawnGirth(relative), 1e-6);
  // Back to absolute mode: the new thickness alone.
  absolute.SetThickness(false, 0.04);
  absolute.SetEnds(V(0, 0, 0), V(0, 0, 2));
  // Girth is half the thickness: 0.04 / 2 = 0.02.
  EXPECT_NEAR(DrawnGirth(absolute), 0.02, 1e-6);
  // A thickness of 0 or below is refused in absolute mode: nothing changes.
  absolute.SetThickness(false, 0.0);
  absolute.SetThickness(false, -1.0);
  EXPECT_NEAR(DrawnGirth(absolute), 0.02, 1e-6);
  EXPECT_EQ(absolute.GetAbsoluteThickness(), 0.04);
  EXPECT_FALSE(absolute.IsRelative());
}

TEST_F(AppearenceTest, ALineTakesANewThicknessAsARodDoes) {
  VAppearenceLine line(0x00FFFFFF, false, 1.0, 0.01);
  // The reference is taken once and read again after each SetThickness, so the test also relies on
  // the line changing its mesh in place and not replacing the node.
  auto& box = dynamic_cast<CS3dVertexShape&>(*line.GetNode());
  EXPECT_EQ(box.GetDrawMode(), 0);
  std::vector<C3Vector> corners = Vertices(box);
  double z_low = 1e9, z_high = -1e9;
  for (const C3Vector& p : corners) {
    z_low = std::min(z_low, p.z);
    z_high = std::max(z_high, p.z);
    // A thickness of 0.01 puts the corners 0.005 either side of the axis, while the box runs from
    // 0 to 1 along z for the transform to stretch.
    EXPECT_NEAR(std::fabs(p.x), 0.005, 1e-7);
  }
  EXPECT_NEAR(z_low, 0.0, 1e-7);
  EXPECT_NEAR(z_high, 1.0, 1e-7);
  line.SetThickness(false, 0.04);
  for (const C3Vector& p : Vertices(box)) EXPECT_NEAR(std::fabs(p.y), 0.02, 1e-7);
  line.SetThickness(true, 0.1);
  // In relative mode the mesh is one unit wide, with corners at 0.5 either side; the 0.1 does not
  // appear in the vertices.
  for (const C3Vector& p : Vertices(box)) EXPECT_NEAR(std::fabs(p.y), 0.5, 1e-6);
}

TEST_F(AppearenceTest, AThickerForceVectorKeepsItsHead) {
  VAppearenceForceVector force(0x00FFFFFF, false, 1.0, 0.01);
  CS3dCone* head = force.GetHead();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(force.GetNode()->GetFirstChild(), head);
  // The shaft starts with a radius of 0.005 and the head with 0.01. A thickness of 0.03 widens the
  // shaft to 0.015, beyond the head, which stays as it was.
  const double shaft = Girth(dynamic_cast<CS3dVertexShape&>(*force.GetNode()));
  const double girth = Girth(*head);
  EXPECT_NEAR(shaft, 0.005, 1e-7);
  EXPECT_NEAR(girth, 0.01, 1e-7);
  force.SetThickness(false, 0.03);
  EXPECT_NEAR(Girth(dynamic_cast<CS3dVertexShape&>(*force.GetNode())), 0.015, 1e-7);
  EXPECT_NEAR(Girth(*head), girth, 1e-9);
  force.SetDrawMode(0);
  // The head is a child node with a draw mode of its own, so the force vector has to pass the mode
  // on.
  EXPECT_EQ(head->GetDrawMode(), 0);
}

TEST_F(AppearenceTest, TheCentreOfMassHighlightsWholeAndRestoresBothColours) {
  VAppearenceMassCentre centre(0x000000FF, 0x00FF0000, 0.05);
  VMassCentreShape* symbol = centre.GetShape();
  // The symbol is two primitives with a colour each. Both must take the highlight, and each must
  // get its own colour back.
  centre.SetHighlight(true);
  EXPECT_EQ(symbol->GetColour(), kHighlight);
  EXPECT_EQ(symbol->GetBlackFaces()->GetColour(), kHighlight);
  centre.SetHighlight(false);
  EXPECT_EQ(symbol->GetColour(), 0x000000FFu);
  EXPECT_EQ(symbol->GetBlackFaces()->GetColour(), 0x00FF0000u);
  centre.SetDrawMode(3);
  EXPECT_EQ(symbol->GetBlackFaces()->GetDrawMode(), 3);
  centre.SetPosition(1, 2, 3);
  EXPECT_EQ(symbol->GetTransform().Translation(), V(1, 2, 3));
}

TEST_F(AppearenceTest, ShapesOfTheOtherKinds) {
  // Triad: a plate through three points, every face in the normal colour even while highlighted.
  VAppearenceTriad triad(0x0000FF00, 0.002);
  triad.SetHighlight(true);
  triad.SetPoints(V(0, 0, 0), V(1, 0, 0), V(0, 0, 1));
  auto& plate = dynamic_cast<CS3dPolygonalShape&>(*triad.GetNode());
  EXPECT_EQ(plate.GetFaceCount(), 5);
  // The points lie in the plane y = 0, so the plate's thickness of 0.002 goes half to each side
  // along y. Vertices 0 and 3 are the first point on either face.
  ExpectNearTight(Vertices(plate)[0], V(0, -0.001, 0), 1e-7);
  ExpectNearTight(Vertices(plate)[3], V(0, 0.001, 0), 1e-7);

  // Butterfly: nothing for one sample; two samples make 8 vertices and 6 faces.
  const C3Vector tips[] = {V(0, 0, 1), V(1, 0, 1)}, bases[] = {V(0, 0, 0), V(1, 0, 0)};
  VAppearenceButterfly lonely(0x00FFFFFF, std::span(tips, 1), std::span(bases, 1));
  EXPECT_EQ(lonely.GetNode(), nullptr);
  // With no node to act on, these calls must do nothing and not fail.
  lonely.SetHighlight(true);
  lonely.SetVisible(false);
  VAppearenceButterfly butterfly(0x00FFFFFF, tips, bases);
  auto& ribbon = dynamic_cast<CS3dPolygonalShape&>(*butterfly.GetNode());
  EXPECT_EQ(ribbon.GetVertexCount(), 8);
  EXPECT_EQ(ribbon.GetFaceCount(), 6);
  EXPECT_EQ(ribbon.GetDrawMode(), 0);

  // Trajectory: a tube of 2 mm radius; none for fewer than two points.
  const C3Vector track[] = {V(0, 0, 0), V(0, 1, 0), V(0, 2, 0)};
  VAppearenceTrajectory trajectory(0x00FFFFFF, track);
  ASSERT_NE(trajectory.GetShape(), nullptr);
  EXPECT_EQ(trajectory.GetShape()->GetVertexCount(), 12);
  EXPECT_EQ(VAppearenceTrajectory(0x00FFFFFF, std::span(track, 1)).GetShape(), nullptr);

  // Diamond: its equator at (x, 0), (-0.5x, 1.4x) and (-0.5x, -1.4x) at height 0.7.
  VPreferences::Instance().diamond_segment_thickness = 100;
  // Made after the preference is set, since the shape takes its size from it: 100 gives x = 0.1,
  // so the other corners lie at -0.05 and 1.4 x 0.1 = 0.14 to either side.
  VAppearenceOrthogonalDiamond diamond(0x00FFFFFF);
  const std::vector<C3Vector> corners =
      Vertices(dynamic_cast<CS3dVertexShape&>(*diamond.GetNode()));
  ExpectNearTight(corners[1], V(0.1, 0, 0.7), 1e-7);
  ExpectNearTight(corners[2], V(-0.05, 0.14, 0.7), 1e-7);
  ExpectNearTight(corners[3], V(-0.05, -0.14, 0.7), 1e-7);

  // Rebuilding an orthogonal shape keeps the colour it showed.
  VAppearenceOrthogonalBox box(0x0000FFFF);
  box.SetHighlight(true);
  // The rebuild happens while highlighted, so the new shape must come up in the highlight colour
  // and not in the normal one.
  box.CreateShape();
  EXPECT_EQ(ColourOf(box), kHighlight);

  // A muscle follows muscle point arrays and ignores other values.
  VAppearenceMuscle muscle(0x00FFFFFF, 4, 0.01, 18, 12);
  VMusclePointArray points(2);
  points[0] = VMusclePointType(V(0, 0, 0), "origin");
  points[1] = VMusclePointType(V(0, 0, 1), "insertion");
  muscle.Update(points);
  EXPECT_NEAR(Vertices(*muscle.GetShape())[6].z, 1.0, 1e-9);
  // A vector array is not a muscle point array, so the update is dropped and the far end stays at
  // z = 1.
  muscle.Update(VVectorArray());
  EXPECT_NEAR(Vertices(*muscle.GetShape())[6].z, 1.0, 1e-9);
}

}  // namespace
