/*
 * Pins down the arithmetic of the Gaussian values: a mean, a variance or covariance, and the list
 * of samples behind them. Combining joins two sample lists and recomputes the statistics from the
 * joined list, unless the receiver counts as unknown, in which case it takes over the other value
 * whole. Scaling, projecting and transforming work on the statistics, and the sample list of the
 * value being scaled or transformed stays as it was. The scalar cases come first, then the same
 * rules for C3Vector samples, and last the value types that wrap both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VGaussianC3Vector.h"
#include "datamodel/VGaussianScalar.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Matrix.h"

namespace {

using Scalar = VGaussianScalar<double>;

// Off-diagonal entries are zero, so the axes are uncorrelated. The fourth row is zero too, which
// matters because ExpectMatrix compares it.
C3Matrix Covariance(double xx, double yy, double zz) {
  C3Matrix c;
  c.SetZero();
  c[0][0] = xx;
  c[1][1] = yy;
  c[2][2] = zz;
  return c;
}

// Compares all four rows, so a nonzero entry outside the 3x3 covariance part also fails. The
// tolerance is absolute, not relative to the size of the entries.
void ExpectMatrix(const C3Matrix& actual, const C3Matrix& expected) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(actual[row][column], expected[row][column], 1e-12) << row << "," << column;
  }
}

TEST(GaussianScalarTest, Combine_PoolsSamplesWithDivisorN) {
  Scalar a(1.0, 0.5);
  const Scalar b(3.0, 0.5);
  // The mean is (1 + 3) / 2 = 2 and the variance ((1 - 2)^2 + (3 - 2)^2) / 2 = 1. The variances of
  // 0.5 given at construction do not enter the result.
  a.Combine(b);
  EXPECT_DOUBLE_EQ(a.GetMean(), 2.0);
  EXPECT_DOUBLE_EQ(a.GetVariance(), 1.0);
  EXPECT_EQ(a.GetSamples(), (std::vector<double>{1.0, 3.0}));
  // Equal samples are kept, so 3.0 counts twice: the mean is 7/3 and the variance (16/9 + 2 * 4/9)
  // / 3 = 8/9.
  a.Combine(b);
  EXPECT_EQ(a.GetSamples(), (std::vector<double>{1.0, 3.0, 3.0}));
  EXPECT_DOUBLE_EQ(a.GetMean(), 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(a.GetVariance(), (std::pow(1 - 7.0 / 3, 2) + 2 * std::pow(3 - 7.0 / 3, 2)) / 3);
}

TEST(GaussianScalarTest, Combine_UnknownSingleSampleTakesTheOtherOver) {
  // A variance strictly above 1e10 marks the receiver as unknown; exactly 1e10 still pools.
  struct Case {
    double variance;
    bool taken_over;
  } cases[] = {{1e20, true}, {1e10 * 1.0000001, true}, {1e10, false}, {0.5, false}};
  for (const Case& c : cases) {
    Scalar a(10.0, c.variance);
    Scalar b(4.0, 0.25);
    b.Combine(Scalar(6.0, 0.25));  // two samples, mean 5
    // An unknown receiver loses its own sample 10.0 and ends with 4 and 6, whose variance is (1 +
    // 1) / 2 = 1. A known one keeps it, giving (10 + 4 + 6) / 3.
    a.Combine(b);
    if (c.taken_over) {
      EXPECT_DOUBLE_EQ(a.GetMean(), 5.0) << c.variance;
      EXPECT_DOUBLE_EQ(a.GetVariance(), 1.0) << c.variance;
      EXPECT_EQ(a.GetSamples(), (std::vector<double>{4.0, 6.0})) << c.variance;
    } else {
      EXPECT_EQ(a.GetSamples(), (std::vector<double>{10.0, 4.0, 6.0})) << c.variance;
      EXPECT_DOUBLE_EQ(a.GetMean(), 20.0 / 3.0) << c.variance;
    }
  }
}

TEST(GaussianScalarTest, ScalingMultipliesVarianceByTheFactorSquaredAndKeepsSamples) {
  Scalar a(2.0, 0.5);
  a *= 2.0;
  EXPECT_DOUBLE_EQ(a.GetMean(), 4.0);
  EXPECT_DOUBLE_EQ(a.GetVariance(), 2.0);
  // The variance goes 0.5 * 4 = 2 and then 2 / 16 = 0.125, while the sample list still holds the
  // unscaled 2.0.
  a /= 4.0;
  EXPECT_DOUBLE_EQ(a.GetMean(), 1.0);
  EXPECT_DOUBLE_EQ(a.GetVariance(), 0.125);
  EXPECT_EQ(a.GetSamples(), std::vector<double>{2.0});
  // A sign factor turns the mean and leaves the variance as it was.
  a *= -1.0;
  EXPECT_DOUBLE_EQ(a.GetMean(), -1.0);
  EXPECT_DOUBLE_EQ(a.GetVariance(), 0.125);
  // Metres to millimetres: a variance of 4e-6 m^2 is 4 mm^2.
  Scalar metres(0.01, 4e-6);
  metres *= 1000.0;
  EXPECT_DOUBLE_EQ(metres.GetVariance(), 4.0);
  a /= -1.0;
  // Scaling left the old sample 2.0 in place; the reset replaces the list with the current mean,
  // which is 1.0 after the second sign change.
  a.ResetSamples();
  EXPECT_EQ(a.GetSamples(), std::vector<double>{1.0});
}

TEST(GaussianC3VectorTest, DefaultIsUnknownAndTakesTheOtherOverWhole) {
  VGaussianC3Vector a;
  ExpectMatrix(a.GetCovariance(), Covariance(1e20, 1e20, 1e20));
  ASSERT_EQ(a.GetSamples().size(), 1u);
  VGaussianC3Vector b(C3Vector(1, 2, 3), Covariance(0.1, 0.2, 0.3));
  b.Combine(VGaussianC3Vector(C3Vector(3, 2, 1), Covariance(0.1, 0.2, 0.3)));
  // The default covariance of 1e20 marks the receiver as unknown, so its single initial sample is
  // dropped and b's two samples arrive with their statistics.
  a.Combine(b);
  EXPECT_EQ(a.GetMean(), b.GetMean());
  EXPECT_EQ(a.GetCovariance(), b.GetCovariance());
  EXPECT_EQ(a.GetSamples(), b.GetSamples());
}

TEST(GaussianC3VectorTest, Combine_CovarianceIsTheSumOverNWithItsSign) {
  const C3Matrix known = Covariance(1e-4, 1e-4, 1e-4);
  VGaussianC3Vector a(C3Vector(1, 0, 0), known);
  // The xx entry is (1 + 1) / 2 = 1, taken from the samples alone; the 1e-4 on each diagonal
  // leaves no trace.
  a.Combine(VGaussianC3Vector(C3Vector(-1, 0, 0), known));
  EXPECT_EQ(a.GetMean(), C3Vector(0, 0, 0));
  ExpectMatrix(a.GetCovariance(), Covariance(1, 0, 0));

  VGaussianC3Vector b(C3Vector(0, 0, 0), known);
  // The mean is (0.5, -0.5, 0), so both samples contribute -0.25 to the xy entry, and the sum -0.5
  // over two samples is -0.25.
  b.Combine(VGaussianC3Vector(C3Vector(1, -1, 0), known));
  // x and y move against each other: their covariance is negative.
  EXPECT_DOUBLE_EQ(b.GetCovariance()[0][1], -0.25);
  EXPECT_DOUBLE_EQ(b.GetCovariance()[1][0], -0.25);
  EXPECT_DOUBLE_EQ(b.GetCovariance()[0][0], 0.25);
  EXPECT_EQ(b.GetSamples(), (std::vector<C3Vector>{C3Vector(0, 0, 0), C3Vector(1, -1, 0)}));
}

TEST(GaussianC3VectorTest, ScalingSquaresTheFactorOnTheCovariance) {
  VGaussianC3Vector a(C3Vector(1, 2, 3), Covariance(0.01, 0.02, 0.03));
  a *= 2.0;
  EXPECT_EQ(a.GetMean(), C3Vector(2, 4, 6));
  ExpectMatrix(a.GetCovariance(), Covariance(0.04, 0.08, 0.12));
  // Dividing by 0.5 multiplies the covariance by 4, so 0.04 becomes 0.16.
  a /= 0.5;
  ExpectMatrix(a.GetCovariance(), Covariance(0.16, 0.32, 0.48));
  EXPECT_EQ(a.GetSamples(), std::vector<C3Vector>{C3Vector(1, 2, 3)});
}

TEST(GaussianC3VectorTest, ProjectGivesTheComponentAndDCD) {
  C3Matrix c = Covariance(0.1, 0.2, 0.3);
  c[0][1] = c[1][0] = 0.05;
  const VGaussianC3Vector a(C3Vector(4, 5, 6), c);
  const Scalar x = a.Project(C3Vector(1, 0, 0));
  EXPECT_DOUBLE_EQ(x.GetMean(), 4.0);
  EXPECT_DOUBLE_EQ(x.GetVariance(), 0.1);
  EXPECT_EQ(x.GetSamples(), std::vector<double>{4.0});
  // The direction is not normalised: the mean is 4 + 5 = 9, and the variance is d'Cd with the
  // off-diagonal 0.05 counted twice, giving 0.4.
  const Scalar xy = a.Project(C3Vector(1, 1, 0));
  EXPECT_DOUBLE_EQ(xy.GetMean(), 9.0);
  EXPECT_DOUBLE_EQ(xy.GetVariance(), 0.1 + 0.2 + 2 * 0.05);
}

TEST(GaussianC3VectorTest, TransformMovesMeanAndTurnsCovariance) {
  const C3Matrix c = Covariance(0.01, 0.04, 0.09);
  // A pure translation.
  VGaussianC3Vector a(C3Vector(1, 0, 0), c);
  // A new C3Matrix is the identity, so setting only the translation gives a shift without
  // rotation.
  C3Matrix shift;
  shift.Translation() = C3Vector(0, 2, 0);
  a.Transform(shift);
  EXPECT_EQ(a.GetMean(), C3Vector(1, 2, 0));
  ExpectMatrix(a.GetCovariance(), c);
  // A quarter turn about z swaps the x and y variances.
  VGaussianC3Vector b(C3Vector(1, 0, 0), c);
  const C3Matrix turn(M_PI / 2, C3Vector(0, 0, 1));
  b.Transform(turn);
  EXPECT_NEAR(b.GetMean().x, 0.0, 1e-12);
  EXPECT_NEAR(b.GetMean().y, 1.0, 1e-12);
  ExpectMatrix(b.GetCovariance(), Covariance(0.04, 0.01, 0.09));
  // A rotation scaled by s scales the covariance by s squared.
  VGaussianC3Vector s(C3Vector(1, 0, 0), c);
  C3Matrix scaled = turn;
  scaled.Scale(3.0);
  // The turn swaps x and y and the scale multiplies by 9, so 0.04, 0.01 and 0.09 become 0.36, 0.09
  // and 0.81.
  s.Transform(scaled);
  ExpectMatrix(s.GetCovariance(), Covariance(0.36, 0.09, 0.81));
  EXPECT_EQ(s.GetSamples(), std::vector<C3Vector>{C3Vector(1, 0, 0)});
}

TEST(GaussianObservationTest, ValueCopiesKeepObservationsAndAssignmentsLeaveThem) {
  VDoubleGaussian a(1.0, 0.5);
  a.Combine(VDoubleGaussian(3.0, 0.5));
  const VDoubleGaussian copy(a);
  EXPECT_EQ(copy.GetSamples(), (std::vector<double>{1.0, 3.0}));
  VDoubleGaussian target(7.0, 1.0);
  // Only the statistics are taken from a; the target keeps its own observation 7.0, so its mean of
  // 2.0 no longer follows from its sample list.
  target.AssignGaussian(a);
  EXPECT_DOUBLE_EQ(target.GetMean(), 2.0);
  EXPECT_EQ(target.GetSamples(), std::vector<double>{7.0});

  // Made from a mean, a vector value holds that point as its observation.
  const VVectorGaussian from_mean(VVector(1.0, 2.0, 3.0));
  EXPECT_EQ(from_mean.GetSamples(), std::vector<C3Vector>{C3Vector(1, 2, 3)});
  VVectorGaussian pooled(VVector(3.0, 2.0, 1.0), VMatrix(Covariance(1e-4, 1e-4, 1e-4)));
  // The receiver's covariance is known, so the two points are pooled and each coordinate of the
  // mean becomes 2.
  pooled.Combine(from_mean);
  EXPECT_EQ(pooled.GetMean(), C3Vector(2, 2, 2));
  EXPECT_EQ(VVectorGaussian(pooled).GetSamples().size(), 2u);
}

}  // namespace
