// The wrap objects against closed-form geometry (lengths and moment arms of muscles wrapping a
// sphere and a cylinder), their sampling and winding rules, and the path solver over several
// objects.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VEllipsoid.h"
#include "subjectmodel/VMusclePathSolver.h"
#include "subjectmodel/VPointWrap.h"
#include "subjectmodel/VSphere.h"

namespace {

constexpr double kPi = std::numbers::pi;
const VWrapVector kIdentity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

template <typename T>
std::unique_ptr<T> Place(double d1, double d2, double d3, const VWrapVector& centre,
                         const VWrapVector& constraint) {
  auto object = std::make_unique<T>();
  object->SetDimensions(d1, d2, d3);
  object->SetPose(centre, kIdentity);
  object->SetConstraintPoint(constraint);
  return object;
}

VWrapVector OnCircle(double radius, double angle, double z = 0) {
  return {radius * std::cos(angle), radius * std::sin(angle), z};
}

// The length of the route from P over the wrap's points to Q.
double RouteLength(const VWrapVector& p, const VWrapPath& path, const VWrapVector& q) {
  VWrapVector at = p;
  double length = 0;
  for (const VWrapPathPoint& point : path) {
    length += (point.Position() - at).Length();
    at = point.Position();
  }
  return length + (q - at).Length();
}

// A muscle wrapping a sphere of radius r at the origin from P = (d1, 0, 0) to Q at angle phi
// in the x-y plane: two tangents and the arc between the tangent points, over the angle the
// ends make on the constraint point's side.
double SphereLength(double r, double d1, double d2, double phi) {
  return std::sqrt(d1 * d1 - r * r) + std::sqrt(d2 * d2 - r * r) +
         r * (phi - std::acos(r / d1) - std::acos(r / d2));
}

}  // namespace

TEST(SphereWrap, LengthAndMomentArmMatchClosedFormGeometry) {
  const double r = 0.05, d1 = 0.1, d2 = 0.08;
  struct Case {
    double phi;
    bool long_way;
  };
  for (const Case c :
       {Case{2.3, false}, Case{2.7, false}, Case{3.0, false}, Case{1.2, true}, Case{2.0, true}}) {
    // The constraint point inside the angle the ends make wraps the short way; outside it, the
    // long way round.
    const double side = c.long_way ? c.phi / 2 + kPi : c.phi / 2;
    auto sphere = Place<VSphere>(r, 0, 0, {}, OnCircle(1, side));
    auto length_at = [&](double phi) {
      VWrapPath path;
      double length = 0;
      EXPECT_TRUE(sphere->Wrap({d1, 0, 0}, OnCircle(d2, phi), path, length)) << phi;
      // The sampled points cut the arc's corners a little.
      EXPECT_LT(RouteLength({d1, 0, 0}, path, OnCircle(d2, phi)), length);
      EXPECT_GT(RouteLength({d1, 0, 0}, path, OnCircle(d2, phi)), 0.99 * length);
      for (const VWrapPathPoint& point : path) EXPECT_NEAR(point.Position().Length(), r, 1e-12);
      return length;
    };
    const double turned = c.long_way ? 2 * kPi - c.phi : c.phi;
    EXPECT_NEAR(length_at(c.phi), SphereLength(r, d1, d2, turned), 1e-12) << c.phi;
    EXPECT_EQ(sphere->IsLongWay(), c.long_way);
    // Turning the insertion about the sphere's centre changes the length by r per radian.
    const double h = 1e-6;
    const double moment_arm = (length_at(c.phi + h) - length_at(c.phi - h)) / (2 * h);
    EXPECT_NEAR(std::fabs(moment_arm), r, 1e-7) << c.phi;
  }
}

TEST(SphereWrap, OppositePointsAtTwiceTheRadius) {
  const double r = 0.5;
  auto sphere = Place<VSphere>(r, 0, 0, {}, {0, 1, 0});
  VWrapPath path;
  double length = 0;
  ASSERT_TRUE(sphere->Wrap({2 * r, 0, 0}, {-2 * r, 0, 0}, path, length));
  // theta = pi/3 in two steps, three points; two tangents of r sqrt(3).
  EXPECT_EQ(path.size(), 3u);
  EXPECT_NEAR(length, r * kPi / 3 + 2 * r * std::sqrt(3.0), 1e-12);
  EXPECT_EQ(path[0].id, sphere->GetId());
  // A wrap angle of pi is sampled in six steps: the long way between ends at r / sin(pi/4).
  auto around = Place<VSphere>(1.0, 0, 0, {}, {0, -1, 0});
  const double d = std::sqrt(2.0);
  ASSERT_TRUE(around->Wrap({d, 0, 0}, {0, d, 0}, path, length));
  EXPECT_TRUE(around->IsLongWay());
  EXPECT_NEAR(length, kPi + 2, 1e-12);
  EXPECT_EQ(path.size(), 7u);
}

TEST(SphereWrap, LineBesideTheSphereAndInactiveObject) {
  auto sphere = Place<VSphere>(0.05, 0, 0, {}, {0, 1, 0});
  VWrapPath path(2);
  double length = 0;
  // The line y = 0.1 passes beside the sphere and the constraint point lies between its ends.
  EXPECT_FALSE(sphere->Wrap({0.2, 0.1, 0}, {-0.2, 0.1, 0}, path, length));
  EXPECT_TRUE(path.empty());
  EXPECT_NEAR(length, 0.4, 1e-15);
  EXPECT_FALSE(sphere->IsWrapped());
  // An inactive object answers false and touches neither the path nor the length.
  sphere->SetActive(false);
  path.resize(3);
  length = 7;
  EXPECT_FALSE(sphere->Wrap({0.2, 0, 0}, {-0.2, 0, 0}, path, length));
  EXPECT_EQ(path.size(), 3u);
  EXPECT_EQ(length, 7);
}

TEST(SphereWrap, EndsInLineWithTheCentreKeepTheEarlierWindingSide) {
  auto sphere = Place<VSphere>(0.05, 0, 0, {}, {0, 1, 0});
  VWrapPath path;
  double length = 0;
  ASSERT_TRUE(sphere->Wrap({0.1, 0, 0}, OnCircle(0.1, 3.0), path, length));
  const VWrapVector earlier = sphere->GetWindingNormal();
  // Start, end and centre in one line: the earlier normal, made perpendicular to the chord.
  ASSERT_TRUE(sphere->Wrap({0.1, 0, 0}, {-0.1, 0, 0}, path, length));
  EXPECT_NEAR(sphere->GetWindingNormal().Dot(earlier), 1.0, 1e-12);
  EXPECT_NEAR(length, SphereLength(0.05, 0.1, 0.1, kPi), 1e-12);
}

TEST(CylinderWrap, LengthAndMomentArmMatchTheUnrolledHelix) {
  const double r = 0.04, d1 = 0.1, d2 = 0.09, z1 = 0.02, z2 = -0.05;
  for (double phi : {2.4, 2.7, 3.0}) {
    auto cylinder = Place<VCylinder>(r, 0, 0.3, {}, OnCircle(1, phi / 2));
    auto wrap = [&](double angle, VWrapPath& path) {
      double length = 0;
      EXPECT_TRUE(cylinder->Wrap({d1, 0, z1}, OnCircle(d2, angle, z2), path, length)) << angle;
      return length;
    };
    // Unrolled, the route is one straight line: the two tangents and the arc, climbing z2 - z1.
    auto closed_form = [&](double angle) {
      const double t1 = std::sqrt(d1 * d1 - r * r);
      const double t2 = std::sqrt(d2 * d2 - r * r);
      const double theta = angle - std::acos(r / d1) - std::acos(r / d2);
      const double across = t1 + t2 + r * theta;
      return std::hypot(across, z2 - z1);
    };
    VWrapPath path;
    const double length = wrap(phi, path);
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(length, closed_form(phi), 1e-12) << phi;
    EXPECT_GT(RouteLength({d1, 0, z1}, path, OnCircle(d2, phi, z2)), 0.99 * length);
    // The helix climbs uniformly: the first contact point's height is z1 + slope * t1.
    const double t1 = std::sqrt(d1 * d1 - r * r);
    const double horizontal =
        std::sqrt(closed_form(phi) * closed_form(phi) - (z2 - z1) * (z2 - z1));
    const double slope = (z2 - z1) / horizontal;
    EXPECT_NEAR(path.front().z, z1 + slope * t1, 1e-12);
    for (const VWrapPathPoint& point : path) EXPECT_NEAR(std::hypot(point.x, point.y), r, 1e-12);
    // Moment arm about the axis: r times the horizontal share of the route.
    const double h = 1e-6;
    VWrapPath scratch;
    const double moment_arm = (wrap(phi + h, scratch) - wrap(phi - h, scratch)) / (2 * h);
    EXPECT_NEAR(moment_arm, r * horizontal / closed_form(phi), 1e-7) << phi;
  }
}

TEST(CylinderWrap, LongWayAndMisses) {
  const double r = 0.04;
  // Constraint point outside the ends' angle: around the far side, 2 pi less the short angle.
  auto cylinder = Place<VCylinder>(r, 0, 0.3, {}, OnCircle(1, 1.0 + kPi));
  VWrapPath path;
  double length = 0;
  ASSERT_TRUE(cylinder->Wrap({0.1, 0, 0}, OnCircle(0.1, 2.0), path, length));
  EXPECT_TRUE(cylinder->IsLongWay());
  EXPECT_NEAR(length, SphereLength(r, 0.1, 0.1, 2 * kPi - 2.0), 1e-12);
  // Short way, but the line misses the cylinder.
  auto beside = Place<VCylinder>(r, 0, 0.3, {}, OnCircle(1, 0.5));
  EXPECT_FALSE(beside->Wrap({0.1, 0, 0}, OnCircle(0.1, 1.0, 0.2), path, length));
  EXPECT_NEAR(length, (OnCircle(0.1, 1.0, 0.2) - VWrapVector(0.1, 0, 0)).Length(), 1e-15);
}

TEST(PointWrap, AlwaysOnePointAndTheTwoStraightPieces) {
  auto point = Place<VPointWrap>(0, 0, 0, {0.1, 0.2, 0.3}, {});
  VWrapPath path;
  double length = 0;
  ASSERT_TRUE(point->Wrap({0, 0, 0}, {0.2, 0.4, 0.6}, path, length));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].Position(), VWrapVector(0.1, 0.2, 0.3));
  EXPECT_NEAR(length, VWrapVector(0.2, 0.4, 0.6).Length(), 1e-15);
  EXPECT_EQ(point->ImplicitGlobal({5, 5, 5}), 0.0);
}

TEST(EllipsoidWrap, ProjectionLiesOnTheSurfaceAlongTheNormal) {
  auto ellipsoid = Place<VEllipsoid>(2, 1, 1, {}, {0, 3, 0});
  VWrapVector q;
  EXPECT_NEAR(ellipsoid->ProjectToSurface({4, 0, 0}, q), 2, 1e-6);
  EXPECT_NEAR((q - VWrapVector(2, 0, 0)).Length(), 0, 1e-6);
  EXPECT_NEAR(ellipsoid->GetConstraintPoint().y, 1, 1e-6);
  const VWrapVector p(1.5, 1.2, -0.7);
  ellipsoid->ProjectToSurface(p, q);
  EXPECT_NEAR(ellipsoid->Implicit(q), 0, 1e-6);
  EXPECT_NEAR((p - q).Normalised().Dot(ellipsoid->NormalAt(q).Normalised()), 1, 1e-6);
}

TEST(EllipsoidWrap, ARoundEllipsoidWrapsLikeASphere) {
  const double r = 0.05, d1 = 0.1, d2 = 0.08;
  for (double phi : {2.3, 2.8}) {
    auto ellipsoid = Place<VEllipsoid>(r, r, r, {}, OnCircle(1, phi / 2));
    VWrapPath path;
    double length = 0;
    ASSERT_TRUE(ellipsoid->Wrap({d1, 0, 0}, OnCircle(d2, phi), path, length)) << phi;
    EXPECT_NEAR(length, SphereLength(r, d1, d2, phi), 2e-4 * length) << phi;
    for (const VWrapPathPoint& point : path) EXPECT_NEAR(point.Position().Length(), r, 1e-6);
  }
  // A line beside it does not wrap.
  auto ellipsoid = Place<VEllipsoid>(0.1, 0.05, 0.05, {}, {0, 1, 0});
  VWrapPath path;
  double length = 0;
  EXPECT_FALSE(ellipsoid->Wrap({0.2, 0.1, 0}, {-0.2, 0.1, 0}, path, length));
  EXPECT_NEAR(length, 0.4, 1e-15);
}

TEST(MusclePathSolver, ViaPointsAloneListTheActiveOnes) {
  std::vector<std::unique_ptr<VPointWrap>> points;
  std::vector<VWrapObject*> list;
  for (int i = 0; i < 4; ++i) {
    points.push_back(Place<VPointWrap>(0, 0, 0, {double(i), 1, 0}, {}));
    list.push_back(points.back().get());
  }
  points[1]->SetActive(false);
  VMusclePathSolver solver(list);
  EXPECT_TRUE(solver.AllPoints());
  VWrapPath path;
  ASSERT_TRUE(solver.Solve({-1, 0, 0}, {5, 0, 0}, path));
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0].x, 0);
  EXPECT_EQ(path[1].x, 2);
  EXPECT_EQ(path[2].x, 3);
}

TEST(MusclePathSolver, TakesMoreThanTenSurfaces) {
  // Twelve spheres, only one of them active (a surface switched off by its active ranges still
  // counts): the path is that sphere's wrap, not a straight line.
  std::vector<std::unique_ptr<VSphere>> spheres;
  std::vector<VWrapObject*> list;
  for (int i = 0; i < 12; ++i) {
    const VWrapVector centre = i == 5 ? VWrapVector() : VWrapVector(0, 0, 1.0 + i);
    spheres.push_back(Place<VSphere>(0.05, 0, 0, centre, centre + VWrapVector(0, 1, 0)));
    spheres.back()->SetActive(i == 5);
    list.push_back(spheres.back().get());
  }
  VMusclePathSolver solver(list);
  EXPECT_EQ(solver.GetSurfaceCount(), 12);
  VWrapPath path;
  ASSERT_TRUE(solver.Solve({0.1, 0, 0}, OnCircle(0.1, 3.0), path));
  ASSERT_FALSE(path.empty());
  VWrapPath alone;
  double length = 0;
  ASSERT_TRUE(spheres[5]->Wrap({0.1, 0, 0}, OnCircle(0.1, 3.0), alone, length));
  ASSERT_EQ(path.size(), alone.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(path[i].Position(), alone[i].Position());
    EXPECT_EQ(path[i].id, spheres[5]->GetId());
  }
}

TEST(MusclePathSolver, NothingInTheWayGivesAnEmptyPath) {
  auto a = Place<VSphere>(0.05, 0, 0, {0, 1, 0}, {});
  auto b = Place<VCylinder>(0.05, 0, 0.3, {0, -1, 0}, {});
  std::vector<VWrapObject*> list = {a.get(), b.get()};
  VMusclePathSolver solver(list);
  VWrapPath path(4);
  ASSERT_TRUE(solver.Solve({0.2, 0, 0}, {-0.2, 0, 0}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(solver.GetPassCount(), 1);
}

TEST(MusclePathSolver, TwoSpheresSideBySideSettleOnAPathOutsideBoth) {
  for (double gap : {0.12, 0.09}) {  // apart, and overlapping
    auto left = Place<VSphere>(0.05, 0, 0, {-gap / 2, 0, 0}, {-gap / 2, 1, 0});
    auto right = Place<VSphere>(0.05, 0, 0, {gap / 2, 0, 0}, {gap / 2, 1, 0});
    std::vector<VWrapObject*> list = {left.get(), right.get()};
    VMusclePathSolver solver(list);
    const VWrapVector p(-0.2, -0.01, 0), q(0.2, -0.01, 0);
    VWrapPath path;
    ASSERT_TRUE(solver.Solve(p, q, path));
    ASSERT_FALSE(path.empty());
    EXPECT_LT(solver.GetPassCount(), VMusclePathSolver::kMaxPasses);
    EXPECT_EQ(path.front().id, left->GetId());
    EXPECT_EQ(path.back().id, right->GetId());
    // No contact point inside either sphere, and no straight piece through one.
    VWrapVector at = p;
    for (size_t i = 0; i <= path.size(); ++i) {
      const VWrapVector next = i < path.size() ? path[i].Position() : q;
      for (const VWrapObject* sphere : list) {
        EXPECT_GT(sphere->ImplicitGlobal(next), -1e-9) << gap;
        EXPECT_GT(sphere->ImplicitGlobal((at + next) * 0.5), -2e-4) << gap << " piece " << i;
      }
      at = next;
    }
  }
}

// A wrap depends on its line alone wherever the line settles its side: a surface that has wrapped
// other lines before, in any order, wraps each line as a new one does, and the route is never
// shorter than the straight line it bends. Lines start and end one and a half to four radii out
// from the surface, at angles spread round it and heights along it, on the constraint point's
// side and across from it.
TEST(WrapObjects, ALineWrapsTheSameWhateverWrappedBefore) {
  const double r = 0.03;
  struct SLine {
    VWrapVector start, end;
  };
  std::vector<SLine> lines;
  for (int i = 0; i < 60; ++i) {
    const double a = 0.37 * i;
    const double b = a + 1.3 + 0.11 * (i % 17);
    const double out = r * (1.5 + 0.05 * (i % 50));
    const double in = r * (1.6 + 0.04 * ((7 * i) % 60));
    const double h = r * (((i * 13) % 21) - 10) * 0.3;
    lines.push_back({OnCircle(out, a, h), OnCircle(in, b, -0.7 * h + 0.01 * (i % 3))});
  }
  struct SShape {
    const char* name;
    std::function<std::unique_ptr<VWrapObject>()> make;
  };
  const VWrapVector constraint = OnCircle(1, 0.4, 0.2);
  const std::vector<SShape> shapes = {
      {"sphere", [&] { return Place<VSphere>(r, 0, 0, {}, constraint); }},
      {"cylinder", [&] { return Place<VCylinder>(r, 0, 0.12, {}, constraint); }},
      {"ellipsoid", [&] { return Place<VEllipsoid>(r, 0.8 * r, 1.2 * r, {}, constraint); }}};
  for (const SShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    struct SResult {
      bool wrapped = false;
      double length = 0;
      VWrapPath path;
    };
    const auto wrap = [](VWrapObject& object, const SLine& line) {
      SResult result;
      result.wrapped = object.Wrap(line.start, line.end, result.path, result.length);
      return result;
    };
    std::vector<SResult> fresh;
    int wrapped = 0;
    for (const SLine& line : lines) {
      fresh.push_back(wrap(*shape.make(), line));
      wrapped += fresh.back().wrapped ? 1 : 0;
      EXPECT_GE(fresh.back().length, (line.end - line.start).Length() - 1e-12)
          << "line " << fresh.size() - 1;
    }
    EXPECT_GT(wrapped, 10) << "lines that bend";
    EXPECT_LT(wrapped, 60) << "lines that pass by";
    for (const bool backwards : {false, true}) {
      SCOPED_TRACE(backwards ? "last line first" : "first line first");
      std::unique_ptr<VWrapObject> used = shape.make();
      for (size_t k = 0; k < lines.size(); ++k) {
        const size_t i = backwards ? lines.size() - 1 - k : k;
        const SResult again = wrap(*used, lines[i]);
        EXPECT_EQ(again.wrapped, fresh[i].wrapped) << "line " << i;
        EXPECT_EQ(again.length, fresh[i].length) << "line " << i;
        EXPECT_EQ(again.path.size(), fresh[i].path.size()) << "line " << i;
      }
    }
  }
}
