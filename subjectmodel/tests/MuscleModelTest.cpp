// The muscle models: the Hill curves at their defining points, the discrete curves through their
// points and beyond, and the force solution.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "subjectmodel/VCubicSpline.h"
#include "subjectmodel/VMuscleModelDiscrete.h"
#include "subjectmodel/VMuscleModelHill.h"

namespace {

constexpr double kTight = 1e-12;

VMuscleParameters Parameters(double force = 1000, double optimal = 100, double slack = 200,
                             double pennation = 0, double velocity = 10) {
  return {force, optimal, slack, pennation, velocity};
}

// The fibre length at which the fibre force along the tendon equals the tendon force, by
// bisection (the velocity held at zero).
double BalancedFibreLength(VMuscleModel& model, const VMuscleParameters& p, double length) {
  const double c = std::cos(p.pennation_angle * std::numbers::pi / 180);
  auto residual = [&](double x) {
    return model.FibreForce(p, x, 0, 1) * c - model.TendonForce(p, length - x * c);
  };
  double lo = 1e-3 * p.optimal_fibre_length;
  double hi = length / c;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (residual(lo) < 0) == (residual(mid) < 0) ? lo = mid : hi = mid;
  }
  return (lo + hi) / 2;
}

// A discrete model of plain curves: a tent of active force peaking at l = 1, a rising passive
// curve, a force-velocity curve 0 at -1, 1 at rest and 1.5 when lengthening, a linear tendon.
void FillDiscrete(VMuscleModelDiscrete& model) {
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).SetPoints({0.5, 1.0, 1.5}, {0, 1, 0});
  model.GetCurve(VMuscleModelDiscrete::kPassiveForceLength)
      .SetPoints({1.0, 1.3, 1.6}, {0, 0.2, 1.0});
  model.GetCurve(VMuscleModelDiscrete::kForceVelocity).SetPoints({-1, 0, 1}, {0, 1, 1.5});
  model.GetCurve(VMuscleModelDiscrete::kTendonForceLength).SetPoints({0, 0.1}, {0, 1});
  model.UpdateThresholds();
}

// The "Generic" muscle model of the walk's model file: the active curve a tent from 0.5 to 1.5,
// the passive one a line from 1 to 1.6, force-velocity 0, 1 and 1.8 at -1, 0 and 1, and a tendon
// that carries the maximum force at 3.3 percent strain.
void FillGeneric(VMuscleModelDiscrete& model) {
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).SetPoints({0.5, 1.0, 1.5}, {0, 1, 0});
  model.GetCurve(VMuscleModelDiscrete::kPassiveForceLength).SetPoints({1.0, 1.6}, {0, 1});
  model.GetCurve(VMuscleModelDiscrete::kForceVelocity).SetPoints({-1, 0, 1}, {0, 1, 1.8});
  model.GetCurve(VMuscleModelDiscrete::kTendonForceLength).SetPoints({0, 0.033}, {0, 1});
  model.UpdateThresholds();
}

}  // namespace

TEST(HillModel, DerivedConstants) {
  VMuscleModelHill hill;
  EXPECT_EQ(hill.GetName(), "HillModel");
  EXPECT_NEAR(hill.GetToeForce(), 3.2208283051164477, kTight);
  EXPECT_NEAR(hill.GetLinearStiffness(), 338.95858474417753, 1e-9);
  EXPECT_NEAR(hill.GetMinimumLengthFactor(), -0.45082480918144935, kTight);
}

TEST(HillModel, CurvesAtTheirDefiningPoints) {
  VMuscleModelHill hill;
  const VMuscleParameters p = Parameters();
  const double F = p.maximum_force;
  // Force-velocity: 1 at rest, 0 at the maximum shortening velocity, towards 1.5934 fast.
  EXPECT_NEAR(hill.ForceVelocityFactor(p, 0), 1.0, kTight);
  EXPECT_NEAR(hill.ForceVelocityFactor(p, -p.maximum_velocity * p.optimal_fibre_length), 0.0,
              kTight);
  EXPECT_NEAR(hill.ForceVelocityFactor(p, 1e12), 0.54 * (std::numbers::pi / 2 + 1.38), 1e-9);
  EXPECT_LT(hill.ForceVelocityFactor(p, -2 * p.maximum_velocity * p.optimal_fibre_length), 0);
  // Active and passive at rest, full activation: F (1 + e^-3).
  EXPECT_NEAR(hill.FibreForce(p, 100, 0, 1), 1.049787068367863944 * F, 1e-9);
  // The active curve falls to e^-1 at one width; the passive curve reaches its level at e0.
  EXPECT_NEAR(hill.FibreForce(p, 140, 0, 1), F * (std::exp(-1.0) + std::exp(5 * 0.4 - 3)), 1e-9);
  EXPECT_NEAR(hill.FibreForce(p, 160, 0, 0), F * 1.0, 1e-9);
  // Tendon: zero when slack, continuous at the toe's end, 10 F at the reference strain.
  EXPECT_EQ(hill.TendonForce(p, 199), 0.0);
  EXPECT_EQ(hill.TendonStiffness(p, 199), 0.0);
  const double toe_end = 200 * 1.03;
  EXPECT_NEAR(hill.TendonForce(p, toe_end - 1e-9), 3.2208283051164477 * F, 1e-4);
  EXPECT_NEAR(hill.TendonForce(p, toe_end), 3.2208283051164477 * F, 1e-9);
  EXPECT_NEAR(hill.TendonForce(p, 200 * 1.05), 10 * F, 1e-9);
  // The slopes match their curves.
  const double h = 1e-5;
  for (double x : {80.0, 100.0, 130.0}) {
    const double numeric =
        (hill.FibreForce(p, x + h, 3, 0.7) - hill.FibreForce(p, x - h, 3, 0.7)) / (2 * h);
    EXPECT_NEAR(hill.FibreForceSlope(p, x, 3, 0.7), numeric, 1e-4) << x;
  }
  for (double t : {201.0, 205.0, 208.0}) {
    const double numeric = (hill.TendonForce(p, t + h) - hill.TendonForce(p, t - h)) / (2 * h);
    EXPECT_NEAR(hill.TendonStiffness(p, t), numeric, 1e-3) << t;
  }
}

// Shortening faster than the maximum velocity the factor falls below zero, but the fibres give
// no active force then, only the passive one: at the optimal length F e^-3.
TEST(HillModel, ShorteningPastTheMaximumVelocityGivesNoActiveForce) {
  VMuscleModelHill hill;
  const VMuscleParameters p = Parameters();
  const double fast = -2 * p.maximum_velocity * p.optimal_fibre_length;
  ASSERT_LT(hill.ForceVelocityFactor(p, fast), 0);
  EXPECT_NEAR(hill.FibreForce(p, 100, fast, 1), 1000 * std::exp(-3.0), 1e-9);
  EXPECT_NEAR(hill.FibreForceSlope(p, 100, fast, 1), 10 * std::exp(-3.0) * 3 / 0.6, 1e-9);
}

TEST(HillModel, ForceBalancesFibreAndTendon) {
  VMuscleModelHill hill;
  for (double pennation : {0.0, 20.0}) {
    const VMuscleParameters p = Parameters(1000, 100, 200, pennation);
    for (double length : {290.0, 300.0, 310.0}) {
      double force = -1;
      ASSERT_TRUE(hill.ComputeForce(p, length, 0, 1, force, false)) << length;
      const double x = BalancedFibreLength(hill, p, length);
      EXPECT_NEAR(force, hill.FibreForce(p, x, 0, 1), 1e-3 * force) << length;
    }
  }
}

TEST(HillModel, BelowTheMinimumLengthThereIsNoForce) {
  VMuscleModelHill hill;
  const VMuscleParameters p = Parameters();
  const double minimum = hill.MinimumLength(p);
  EXPECT_NEAR(minimum, 200 - 45.082480918144935, 1e-9);
  double force = -1;
  EXPECT_TRUE(hill.ComputeForce(p, minimum - 1, 0, 1, force, false));
  EXPECT_EQ(force, 0.0);
}

TEST(HillModel, RigidVelocityGivesTheFibresTheWholeVelocity) {
  VMuscleModelHill hill;
  const VMuscleParameters p = Parameters();
  double force = 0;
  hill.ComputeForce(p, 300, -50, 1, force, true);
  EXPECT_TRUE(hill.GetRigidVelocity());
  double fibre_velocity = 0;
  EXPECT_TRUE(hill.ComputeFibreVelocity(p, -50, 205, 100, 1, fibre_velocity));
  EXPECT_EQ(fibre_velocity, -50);
  // Without the flag the stiffer tendon takes less of the change than the fibres.
  hill.ComputeForce(p, 300, -50, 1, force, false);
  fibre_velocity = 0;
  EXPECT_TRUE(hill.ComputeFibreVelocity(p, -50, 205, 100, 1, fibre_velocity));
  EXPECT_LT(fibre_velocity, -25);
  EXPECT_GT(fibre_velocity, -50);
}

TEST(CubicSpline, InterpolatesItsPointsAndContinuesAlongItsEndSlopes) {
  VCubicSpline spline;
  spline.SetPoints({0, 1, 2, 3}, {0, 1, 0, 2});
  double value = 0;
  for (const VSplinePoint& p : spline.GetPoints()) {
    ASSERT_TRUE(spline.Evaluate(p.x, value));
    EXPECT_NEAR(value, p.y, kTight) << p.x;
  }
  // A natural end: no curvature at the end points.
  EXPECT_EQ(spline.GetPoints().front().second_derivative, 0.0);
  EXPECT_NEAR(spline.GetPoints().back().second_derivative, 0.0, kTight);
  EXPECT_FALSE(spline.Evaluate(3.5, value));
  double slope = 0;
  ASSERT_TRUE(spline.EvaluateDerivative(3, slope, 1));
  ASSERT_TRUE(VCubicSpline::Extrapolate(spline, 3.5, 0, value));
  EXPECT_NEAR(value, 2 + 0.5 * slope, kTight);
  ASSERT_TRUE(spline.Lookup(-1, 1, value));
  double start_slope = 0;
  spline.EvaluateDerivative(0, start_slope, 1);
  EXPECT_EQ(value, start_slope);
  EXPECT_FALSE(spline.EvaluateDerivative(1.5, value, 3));
  // A repeated abscissa keeps its first point.
  spline.SetPoints({0, 1, 1, 2}, {0, 5, 7, 0});
  ASSERT_EQ(spline.GetPoints().size(), 3u);
  EXPECT_EQ(spline.GetPoints()[1].y, 5);
}

TEST(CubicSpline, FewerThanTwoPointsGiveNoValue) {
  for (size_t count : {0u, 1u}) {
    VCubicSpline spline;
    spline.SetPoints(std::vector<double>(count, 1.0), std::vector<double>(count, 2.0));
    double value = -1;
    EXPECT_FALSE(spline.HasCurve());
    EXPECT_FALSE(spline.Evaluate(1.0, value));
    EXPECT_FALSE(VCubicSpline::Extrapolate(spline, 5.0, 0, value));
    EXPECT_FALSE(spline.Lookup(1.0, 0, value));
    EXPECT_EQ(value, -1);
  }
}

TEST(DiscreteModel, CurvesAtTheirDefiningPoints) {
  VMuscleModelDiscrete model;
  FillDiscrete(model);
  const VMuscleParameters p = Parameters(1000, 100, 200, 0, 10);
  // Normalised length 1, at rest: passive 0 plus active 1 times force-velocity 1.
  EXPECT_NEAR(model.FibreForce(p, 100, 0, 1), 1000, 1e-9);
  // Shortening at the maximum velocity: no active force.
  EXPECT_NEAR(model.FibreForce(p, 100, -1000, 1), 0, 1e-9);
  // Lengthening at the maximum velocity: 1.5 times; half activation halves the active part.
  EXPECT_NEAR(model.FibreForce(p, 100, 1000, 0.5), 750, 1e-9);
  // l = 1.3: passive 0.2 plus the active spline's value there.
  double active = 0;
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).Evaluate(1.3, active);
  EXPECT_NEAR(model.FibreForce(p, 130, 0, 1), 1000 * (0.2 + active), 1e-9);
  // Tendon: 0 at slack, F at 10 percent strain, continued linearly beyond.
  EXPECT_NEAR(model.TendonForce(p, 200), 0, 1e-9);
  EXPECT_NEAR(model.TendonForce(p, 220), 1000, 1e-9);
  EXPECT_NEAR(model.TendonForce(p, 240), 2000, 1e-9);
  EXPECT_NEAR(model.TendonStiffness(p, 240), 1000 / 0.1 / 200, 1e-9);
  EXPECT_EQ(model.GetMinimumNormalisedLength(), 0.5);
  EXPECT_EQ(model.GetCurveMaximum(), 1.0);
  EXPECT_NEAR(model.MinimumLength(p), 250, 1e-12);
}

TEST(DiscreteModel, ForceBalancesFibreAndTendon) {
  VMuscleModelDiscrete model;
  FillDiscrete(model);
  const VMuscleParameters p = Parameters(1000, 100, 200, 10, 10);
  for (double length : {290.0, 300.0, 320.0}) {
    double force = -1;
    ASSERT_TRUE(model.ComputeForce(p, length, 0, 1, force, false)) << length;
    const double x = BalancedFibreLength(model, p, length);
    EXPECT_NEAR(force, model.FibreForce(p, x, 0, 1), 1e-3 * force) << length;
  }
}

// Past their ends the fibres' curves go on along their end slopes but never below zero: a
// muscle's fibres pull, they never push. Values in maximum forces, worked out from the curves'
// points (the active tent's natural spline has a second derivative of -12 at its peak).
TEST(DiscreteModel, NoCurveGivesAForceBelowZero) {
  VMuscleModelDiscrete model;
  FillGeneric(model);
  const VMuscleParameters p = Parameters(1000, 100, 200, 0, 10);
  struct Case {
    double l, v, force;
    const char* what;
  };
  const Case cases[] = {
      {2.0, 0.0, 1.0 / 0.6, "past the active tent: the passive line alone"},
      {0.9, 0.0, 0.8 + 0.288 * 12 * 0.25 / 6, "below the passive line's start: the active alone"},
      {1.0, -1.5, 0.0, "shortening faster than the maximum velocity: no active force"},
      {0.4, 0.5, 0.0, "below the active tent and the passive line"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(model.FibreForce(p, c.l * 100, c.v * 1000, 1), 1000 * c.force, 1e-9) << c.what;
    EXPECT_GE(model.FibreForceSlope(p, c.l * 100, c.v * 1000, 1), 0.0) << c.what;
  }
}

// The walk's rectus femoris (1169 N, fibres of 84 mm, a tendon of 346 mm, 5 degrees) stretched to
// 550 mm: its fibres lie past the active tent, so the passive line and the tendon's line balance
// alone, whatever the velocity, and the force has a closed form.
TEST(DiscreteModel, AMuscleStretchedPastItsActiveCurvePullsWithItsPassiveForce) {
  VMuscleModelDiscrete model;
  FillGeneric(model);
  const VMuscleParameters p = Parameters(1169, 84, 346, 5, 10);
  const double c = std::cos(5 * std::numbers::pi / 180);
  const double length = 550;
  // c F (x / Lo - 1) / 0.6 = F (length - c x - Ls) / (0.033 Ls), for the fibre length x.
  const double x =
      ((length - 346) / (0.033 * 346) + c / 0.6) / (c * (1 / (0.6 * 84) + 1 / (0.033 * 346)));
  ASSERT_GT(x / 84, 1.5) << "past the active tent";
  const double expected = 1169 * (x / 84 - 1) / 0.6;
  for (double velocity : {0.0, -150.0, 150.0}) {
    double force = -1;
    EXPECT_TRUE(model.ComputeForce(p, length, velocity, 1, force, false)) << velocity;
    EXPECT_NEAR(force, expected, 1e-3) << velocity;
  }
}

TEST(DiscreteModel, Thresholds) {
  VMuscleModelDiscrete model;
  FillDiscrete(model);
  // The first of equal maxima; a first point at zero does not count for the minimum length.
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength)
      .SetPoints({0, 0.6, 1.0, 1.2, 1.5}, {0, 0.2, 1, 1, 0});
  model.UpdateThresholds();
  EXPECT_EQ(model.GetMinimumNormalisedLength(), 0.6);
  EXPECT_EQ(model.GetCurveMaximum(), 1.0);
  // Only the last point at or above 1e-9: no length is long enough, every force is 0.
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).SetPoints({-1, 0, 1}, {0, 1, 0});
  model.UpdateThresholds();
  EXPECT_EQ(model.GetMinimumNormalisedLength(), 1e12);
  double force = -1;
  EXPECT_TRUE(model.ComputeForce(Parameters(), 1e6, 0, 1, force, false));
  EXPECT_EQ(force, 0.0);
}

TEST(DiscreteModel, UndefinedCurvesGiveNoForce) {
  // A new model's curves are empty; one curve of a single point is no better.
  VMuscleModelDiscrete empty;
  double force = -1;
  EXPECT_FALSE(empty.ComputeForce(Parameters(), 300, 0, 1, force, false));
  EXPECT_EQ(force, 0.0);
  VMuscleModelDiscrete model;
  FillDiscrete(model);
  model.GetCurve(VMuscleModelDiscrete::kForceVelocity).SetPoints({0}, {1});
  force = -1;
  EXPECT_FALSE(model.ComputeForce(Parameters(), 300, 0, 1, force, false));
  EXPECT_EQ(force, 0.0);
}

TEST(DiscreteModel, StiffnessesAddingToZeroGiveNoForce) {
  // Flat curves: neither fibres nor tendon resist a length change, so the velocity split
  // between them is undefined.
  VMuscleModelDiscrete model;
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).SetPoints({0.5, 1, 1.5}, {0, 0, 0});
  model.GetCurve(VMuscleModelDiscrete::kPassiveForceLength).SetPoints({0.5, 1.5}, {0, 0});
  model.GetCurve(VMuscleModelDiscrete::kForceVelocity).SetPoints({-1, 1}, {1, 1});
  model.GetCurve(VMuscleModelDiscrete::kTendonForceLength).SetPoints({0, 1}, {0, 0});
  model.UpdateThresholds();
  const VMuscleParameters p = Parameters();
  double fibre_velocity = 7;
  EXPECT_FALSE(model.ComputeFibreVelocity(p, 10, 210, 100, 1, fibre_velocity));
  EXPECT_EQ(fibre_velocity, 7);
  double force = -1;
  EXPECT_FALSE(model.ComputeForce(p, 300, 10, 1, force, false));
  // A tendon that never reaches the curve maximum has no half-guess length, and finding that
  // out ends.
  EXPECT_EQ(model.HalfGuessLength(p), 300.0);
  model.GetCurve(VMuscleModelDiscrete::kActiveForceLength).SetPoints({0.5, 1, 1.5}, {0, 1, 0});
  model.UpdateThresholds();
  EXPECT_EQ(model.HalfGuessLength(p), std::numeric_limits<double>::infinity());
}

TEST(DiscreteModel, HalfGuessLengthFindsTheTendonLengthOfTheCurveMaximum) {
  VMuscleModelDiscrete model;
  FillDiscrete(model);
  const VMuscleParameters p = Parameters(1000, 100, 200);
  // The tendon carries F (curve maximum 1) at 10 percent strain: b = 220 within 0.001 N.
  const double b = model.HalfGuessLength(p) - 100;
  EXPECT_NEAR(model.TendonForce(p, b), 1000, 0.5);
}

TEST(MuscleModels, CopyFromCopiesOnlyTheSameKind) {
  VMuscleModelDiscrete source;
  FillDiscrete(source);
  source.SetName("Soleus curves");
  VMuscleModelDiscrete target;
  target.CopyFrom(source);
  EXPECT_EQ(target.GetName(), "Soleus curves");
  EXPECT_EQ(target.GetCurve(VMuscleModelDiscrete::kTendonForceLength).GetPoints().size(), 2u);
  VMuscleModelHill hill;
  hill.CopyFrom(source);
  EXPECT_EQ(hill.GetName(), "Soleus curves");
  EXPECT_NEAR(hill.GetToeForce(), 3.2208283051164477, kTight);
}
