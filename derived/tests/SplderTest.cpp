#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "derived/gcv/GcvSpline.h"

namespace gcv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Spline {
  int32_t m = 3;
  std::vector<double> x, c;

  double at(double t, int32_t ider, int32_t* hint = nullptr) const {
    int32_t local = 0;
    int32_t* l = hint ? hint : &local;
    std::vector<double> q(static_cast<size_t>(2 * std::max(m, 1)));
    const int32_t n = static_cast<int32_t>(x.size());
    return SPLDER(&ider, &m, &n, &t, x.data(), c.data(), l, q.data());
  }
};

// Fits y on x with GCVSPL and returns the spline.
Spline fit(const std::vector<double>& x, const std::vector<double>& y, int32_t m, int32_t md,
           double val) {
  Spline s;
  s.m = m;
  s.x = x;
  s.c.assign(x.size(), 0.0);
  const int32_t n = static_cast<int32_t>(x.size());
  const int32_t k = 1;
  std::vector<double> wx(x.size(), 1.0), wy(1, 1.0),
      wk(static_cast<size_t>(gcvspl_work_size(n, m)));
  int32_t ier = -1;
  GcvSpline spline;
  spline.GCVSPL(x.data(), y.data(), &n, wx.data(), wy.data(), &m, &n, &k, &md, &val, s.c.data(), &n,
                wk.data(), &ier);
  EXPECT_EQ(ier, 0);
  return s;
}

std::vector<double> uneven(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  double t = 0.0;
  for (int i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = t;
    t += 0.1 + 0.05 * std::sin(1.9 * i);
  }
  return x;
}

TEST(Splder, DerivativesOfOrderTwoMAndAboveAreZero) {
  const Spline s = fit(uneven(12), std::vector<double>(12, 1.5), 3, 1, 0.0);
  EXPECT_EQ(s.at(0.4, 6), 0.0);
  EXPECT_EQ(s.at(0.4, 9), 0.0);
  EXPECT_EQ(s.at(0.4, -1), 0.0);
  EXPECT_NE(s.at(0.4, 0), 0.0);
}

TEST(Splder, TooFewPointsForTheOrderGiveNotANumber) {
  Spline s;
  s.m = 3;
  s.x = {0.0, 1.0, 2.0, 3.0, 4.0};
  s.c = {1.0, 1.0, 1.0, 1.0, 1.0};
  EXPECT_TRUE(std::isnan(s.at(1.5, 0)));
  s.x.clear();
  s.c.clear();
  EXPECT_TRUE(std::isnan(s.at(0.0, 0)));
}

// A sine over 200 samples with less and less noise. Away from the ends
// the value and the first two derivatives approach the true ones; the natural end conditions
// (derivatives M .. 2M-2 zero at the ends) keep a small bias near the ends, so the whole range is
// checked more loosely.
TEST(Splder, DerivativesApproachTheTrueOnesAsTheNoiseVanishes) {
  std::vector<double> x(200);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i) / 199.0;
  auto truth = [](double t, int d) {
    switch (d) {
      case 0:
        return std::sin(kTwoPi * t);
      case 1:
        return kTwoPi * std::cos(kTwoPi * t);
      default:
        return -kTwoPi * kTwoPi * std::sin(kTwoPi * t);
    }
  };
  double previous[3] = {1e300, 1e300, 1e300};
  double middle[3] = {0, 0, 0};
  double whole[3] = {0, 0, 0};
  for (double noise : {1e-2, 1e-4, 1e-6}) {
    SCOPED_TRACE(testing::Message() << "noise " << noise);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      const double u = std::sin(12345.678 * static_cast<double>((i + 1) * (i + 1)));
      y[i] = truth(x[i], 0) + noise * u;
    }
    const Spline s = fit(x, y, 3, 2, 0.0);
    int32_t hint = 0;
    for (int d = 0; d < 3; ++d) middle[d] = whole[d] = 0.0;
    for (int k = 0; k <= 1000; ++k) {
      const double t = k / 1000.0;
      for (int32_t d = 0; d < 3; ++d) {
        const double e = std::fabs(s.at(t, d, &hint) - truth(t, d)) / std::pow(kTwoPi, d);
        whole[d] = std::max(whole[d], e);
        if (t >= 0.1 && t <= 0.9) middle[d] = std::max(middle[d], e);
      }
    }
    for (int d = 0; d < 3; ++d) {
      EXPECT_LT(middle[d], previous[d]) << "derivative " << d;
      previous[d] = middle[d];
    }
  }
  EXPECT_LT(middle[0], 1e-5);
  EXPECT_LT(middle[1], 1e-4);
  EXPECT_LT(middle[2], 1e-2);
  EXPECT_LT(whole[0], 1e-5);
  EXPECT_LT(whole[1], 1e-3);
  EXPECT_LT(whole[2], 1e-1);
}

// Each derivative is the slope of the one below it, inside the pieces, at the knots and beyond
// the data, for every order and both ends.
TEST(Splder, EachDerivativeIsTheSlopeOfTheOneBelow) {
  for (int32_t m : {1, 2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const std::vector<double> x = uneven(2 * m + 6);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
      y[i] = std::cos(3.0 * x[i]) + 0.2 * static_cast<double>(i % 3);
    const Spline s = fit(x, y, m, 1, 1e-4);
    const double h = 1e-4;  // inside a piece: the test points keep 0.01 from the knots
    std::vector<double> points;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      points.push_back(x[i] + 0.01);
      points.push_back(0.5 * (x[i] + x[i + 1]));
      points.push_back(x[i + 1] - 0.01);
    }
    points.push_back(x.front() - 0.3);
    points.push_back(x.back() + 0.3);
    for (int32_t d = 0; d + 1 < 2 * m; ++d) {
      for (double t : points) {
        const double slope = (s.at(t + h, d) - s.at(t - h, d)) / (2.0 * h);
        const double next = s.at(t, d + 1);
        EXPECT_NEAR(slope, next, 1e-5 * (1.0 + std::fabs(next))) << "d " << d << " t " << t;
      }
    }
  }
}

// Derivatives below 2M-1 are continuous across the knots; outside the data the spline is a
// polynomial of degree below M, so derivatives M .. 2M-2 vanish at the ends and beyond.
TEST(Splder, NaturalSplineIsSmoothAtTheKnotsAndPolynomialBeyondTheEnds) {
  for (int32_t m : {2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const std::vector<double> x = uneven(2 * m + 5);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = std::exp(x[i]) + 0.1 * static_cast<double>(i % 2);
    const Spline s = fit(x, y, m, 2, 0.0);
    for (size_t i = 1; i + 1 < x.size(); ++i) {
      for (int32_t d = 0; d + 1 < 2 * m; ++d) {
        const double before = s.at(x[i] - 1e-9, d);
        const double at = s.at(x[i], d);
        EXPECT_NEAR(before, at, 1e-5 * (1.0 + std::fabs(at))) << "knot " << i << " d " << d;
      }
    }
    for (int32_t d = m; d <= 2 * m - 2; ++d) {
      const double scale = 1.0 + std::fabs(s.at(0.5 * (x[2] + x[3]), d));
      for (double t : {x.front(), x.front() - 1.0, x.back(), x.back() + 1.0}) {
        EXPECT_NEAR(s.at(t, d), 0.0, 1e-9 * scale) << "d " << d << " t " << t;
      }
    }
  }
}

TEST(Splder, TheHintChangesNothingButSpeed) {
  const std::vector<double> x = uneven(30);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = std::sin(x[i]);
  const Spline s = fit(x, y, 3, 1, 1e-5);
  for (double t : {x.front(), 0.77, 1.91, x.back()}) {
    const double expect = s.at(t, 1);
    for (int32_t hint : {-3, 0, 1, 15, 29, 30, 1000}) {
      int32_t l = hint;
      EXPECT_EQ(s.at(t, 1, &l), expect) << "hint " << hint;
      EXPECT_GE(l, 1);
      EXPECT_LE(l, 29);
    }
  }
}

// The pieces written out once after a fit answer what SPLDER answers, derivative for derivative,
// inside the pieces, at the knots, near both ends and beyond the data, for every order: within
// 1e-13 of the largest size that derivative takes at the test points (the Taylor form rounds
// differently from the B-spline blend, a few units in the last place).
TEST(SplinePieces, AnswerAsSplderDoesWithinRounding) {
  for (int32_t m : {1, 2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const std::vector<double> x = uneven(4 * m + 40);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
      y[i] = std::sin(2.0 * x[i]) + 0.05 * std::sin(12345.678 * static_cast<double>(i * i + 1));
    const Spline s = fit(x, y, m, 2, 0.0);
    const auto n = static_cast<int32_t>(x.size());
    SplinePieces pieces;
    ASSERT_TRUE(pieces.Prepare(m, n, x.data(), s.c.data()));
    std::vector<double> points;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      points.push_back(x[i]);
      points.push_back(x[i] + 0.3 * (x[i + 1] - x[i]));
      points.push_back(std::nextafter(x[i + 1], x[i]));
    }
    for (double t :
         {x.back(), x.front() - 0.7, x.front() - 1e-12, x.back() + 1e-12, x.back() + 2.5})
      points.push_back(t);
    for (int32_t d = -1; d <= 2 * m; ++d) {
      double size = 0.0;
      for (double t : points) size = std::max(size, std::fabs(s.at(t, d)));
      int32_t hint = 0;
      for (double t : points) {
        EXPECT_NEAR(pieces.Evaluate(d, t, &hint), s.at(t, d), 1e-13 * size)
            << "d " << d << " t " << t;
      }
    }
  }
}

TEST(SplinePieces, TooFewPointsOrNoPreparationGiveNotANumber) {
  SplinePieces pieces;
  int32_t l = 0;
  EXPECT_TRUE(std::isnan(pieces.Evaluate(0, 0.5, &l)));
  const std::vector<double> x = {0.0, 1.0, 2.0, 3.0, 4.0}, c(5, 1.0);
  EXPECT_FALSE(pieces.Prepare(3, 5, x.data(), c.data()));
  EXPECT_TRUE(std::isnan(pieces.Evaluate(0, 1.5, &l)));
  EXPECT_FALSE(pieces.Prepare(0, 5, x.data(), c.data()));
  ASSERT_TRUE(pieces.Prepare(2, 5, x.data(), c.data()));
  EXPECT_EQ(pieces.Evaluate(4, 1.5, &l), 0.0);
  EXPECT_FALSE(std::isnan(pieces.Evaluate(0, 1.5, &l)));
}

}  // namespace
}  // namespace gcv
