#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "derived/gcv/GcvSpline.h"

namespace gcv {
namespace {

constexpr double kPi = std::numbers::pi;

// One data set and everything a GCVSPL call needs, laid out as the data functions lay it out.
struct FitData {
  std::vector<double> x, y, wx, wy, c, wk;
  int32_t m = 3;
  int32_t k = 1;
  int32_t ier = -1;
  GcvSpline spline;

  FitData(std::vector<double> xs, std::vector<double> ys, int32_t half_order, int32_t sets = 1)
      : x(std::move(xs)), y(std::move(ys)), m(half_order), k(sets) {
    wx.assign(x.size(), 1.0);
    wy.assign(static_cast<size_t>(k), 1.0);
    c.assign(x.size() * static_cast<size_t>(k), 0.0);
    wk.assign(static_cast<size_t>(gcvspl_work_size(n(), m)), 0.0);
  }

  int32_t n() const { return static_cast<int32_t>(x.size()); }

  int32_t fit(int32_t md, double val) {
    const int32_t count = n();
    spline.GCVSPL(x.data(), y.data(), &count, wx.data(), wy.data(), &m, &count, &k, &md, &val,
                  c.data(), &count, wk.data(), &ier);
    return ier;
  }

  double at(double t, int32_t ider = 0, int32_t set = 0) const {
    int32_t l = 0;
    std::vector<double> q(static_cast<size_t>(2 * m));
    const int32_t count = n();
    return SPLDER(&ider, &m, &count, &t, x.data(), c.data() + static_cast<size_t>(set) * x.size(),
                  &l, q.data());
  }

  double stat(int index) const { return wk[static_cast<size_t>(index - 1)]; }
};

// N = 101 samples of a sine of amplitude 100 with a small deterministic disturbance.
FitData reference_data() {
  std::vector<double> x(101), y(101);
  for (int i = 0; i <= 100; ++i) {
    x[static_cast<size_t>(i)] = i / 100.0;
    y[static_cast<size_t>(i)] = 100.0 * std::sin(2.0 * kPi * x[static_cast<size_t>(i)]) +
                                0.3 * (static_cast<double>((7919L * i) % 101) / 101.0 - 0.5);
  }
  return FitData(x, y, 3);
}

// The package's known results for the reference data with MD = 2.
constexpr double kRefStats[6] = {1.10666880585229e-2, 7.36997374383758e-3, 82.4224481259533,
                                 5.81076029000173e-9, 1.66115024061500e-3, 9.03112398445257e-3};
constexpr double kRefAtHalf[3] = {-5.39145054356815e-4, -628.204597619234, -2.32808197173757};

// The value and the derivatives at t = 0.5. The slope there is large and agrees to 1e-9 of itself.
// The value and the second derivative lie near zeros of the curve (5e-4 and 2.3 against an
// amplitude of 100 and 3948): rounding the elements of the band matrices moves them by some 1e-14
// of the curve's size, 2e-9 of themselves, and even exact arithmetic on exactly computed matrices
// lands 1.3e-9 of the value away from the package's. They are held to 1e-11 of the curve's size.
void expect_reference_values_at_half(const FitData& f) {
  EXPECT_NEAR(f.at(0.5, 1), kRefAtHalf[1], 1e-9 * std::fabs(kRefAtHalf[1]));
  for (int d : {0, 2}) {
    EXPECT_NEAR(f.at(0.5, d), kRefAtHalf[d], 1e-11 * 100.0 * std::pow(2.0 * kPi, d))
        << "derivative " << d;
  }
}

TEST(GcvSpline, ReferenceFitAtTheKnownSmoothingParameterAgrees) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(1, kRefStats[3]), 0);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(f.stat(i), kRefStats[i - 1], 1e-9 * std::fabs(kRefStats[i - 1]))
        << "WK(" << i << ")";
  }
  expect_reference_values_at_half(f);
}

// The search starts at 1 / EL, so EL, the ratio of the norms of WE and B over the package's basis,
// fixes every point the search visits: a start off by a thousandth ends it at another point, up
// to some 1e-6 away. Its last steps compare criterion values a millionth of p apart that differ by
// 1e-13 of their size and less, so they follow the data only while the criterion is computed to
// better than that. The very last comparison here is between two values 6e-16 of their size apart
// in exact arithmetic, below any double computation; it goes the package's way, and with it p
// agrees to 1e-15. Had it gone the other way, p would be the neighbouring point 4.7e-7 above.
TEST(GcvSpline, ReferenceGcvSearchFindsTheKnownMinimum) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(2, 20.0), 0);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(f.stat(i), kRefStats[i - 1], 1e-9 * std::fabs(kRefStats[i - 1]))
        << "WK(" << i << ")";
  }
  expect_reference_values_at_half(f);
  // The statistics hang together as defined: WK(1) = WK(6) / TRN, WK(6) = WK(2) / TRN.
  const double trn = f.stat(3) / 101.0;
  EXPECT_NEAR(f.stat(6), f.stat(2) / trn, 1e-14);
  EXPECT_NEAR(f.stat(1), f.stat(6) / trn, 1e-14);
  EXPECT_NEAR(f.stat(5), f.stat(6) - f.stat(2), 1e-15);
}

// Abscissae with uneven spacing, so that no test leans on a regular grid.
std::vector<double> uneven_abscissae(int n, double length) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / (n - 1);
    x[static_cast<size_t>(i)] = length * (u + 0.04 * std::sin(7.0 * u) * u * (1.0 - u));
  }
  return x;
}

TEST(GcvSpline, ZeroSmoothingInterpolatesTheData) {
  for (int32_t m : {1, 2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const std::vector<double> x = uneven_abscissae(40, 2.0);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
      y[i] = 100.0 * std::sin(3.0 * x[i]) + std::cos(17.0 * x[i] * x[i]);
    FitData f(x, y, m);
    ASSERT_EQ(f.fit(1, 0.0), 0);
    EXPECT_EQ(f.stat(4), 0.0);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(f.at(x[i]), y[i], 1e-12) << "knot " << i;
    EXPECT_LT(f.stat(3), 1e-6);  // no residual degrees of freedom left
  }
  FitData r = reference_data();
  ASSERT_EQ(r.fit(1, 0.0), 0);
  for (int i = 0; i < r.n(); ++i)
    EXPECT_NEAR(r.at(r.x[static_cast<size_t>(i)]), r.y[static_cast<size_t>(i)], 1e-12);
}

struct ErrorCase {
  const char* what;
  int32_t m;
  int32_t n;
  int32_t md;
  double val;
  int expected;
};

TEST(GcvSpline, ChecksItsArgumentsAndLeavesOutputsAloneOnError) {
  const ErrorCase cases[] = {
      {"N = 2M accepted", 3, 6, 2, 0.0, 0},
      {"N = 2M - 1", 3, 5, 2, 0.0, 1},
      {"M = 0", 0, 6, 2, 0.0, 1},
      {"M negative", -1, 6, 2, 0.0, 1},
      {"MD = 0", 3, 10, 0, 0.0, 3},
      {"MD = 5", 3, 10, 5, 0.0, 3},
      {"MD = -5", 3, 10, -5, 0.0, 3},
      {"MD = 1, VAL < 0", 3, 10, 1, -1e-9, 3},
      {"MD = 1, VAL not a number", 3, 10, 1, std::numeric_limits<double>::quiet_NaN(), 3},
      {"MD = 3, VAL < 0", 3, 10, 3, -1.0, 3},
      {"MD = 3, VAL = 0 accepted", 3, 10, 3, 0.0, 0},
      {"MD = 4, VAL = N - M accepted", 3, 10, 4, 7.0, 0},
      {"MD = 4, VAL slightly above N - M", 3, 10, 4, 7.0 + 1e-9, 3},
      {"MD = 4, VAL < 0", 3, 10, 4, -1e-9, 3},
      {"MD = 4, VAL = 0 accepted", 3, 10, 4, 0.0, 0},
  };
  for (const ErrorCase& e : cases) {
    SCOPED_TRACE(e.what);
    std::vector<double> x(static_cast<size_t>(e.n)), y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] = 0.1 * static_cast<double>(i);
      y[i] = std::sin(x[i]) + 0.01 * static_cast<double>(i % 3);
    }
    FitData f(x, y, e.m > 0 ? e.m : 1);
    f.m = e.m;
    std::fill(f.c.begin(), f.c.end(), -7.0);
    std::fill(f.wk.begin(), f.wk.end(), -7.0);
    EXPECT_EQ(f.fit(e.md, e.val), e.expected);
    if (e.expected != 0) {
      for (double v : f.c) ASSERT_EQ(v, -7.0);
      for (double v : f.wk) ASSERT_EQ(v, -7.0);
    }
  }
}

TEST(GcvSpline, RejectsAbscissaeNotStrictlyIncreasingAndWeightsNotPositive) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Spoil {
    const char* what;
    void (*apply)(FitData&, double);
  };
  const Spoil spoils[] = {
      {"two equal abscissae", [](FitData& f, double) { f.x[4] = f.x[3]; }},
      {"a decreasing abscissa", [](FitData& f, double) { f.x[9] = f.x[8] - 0.01; }},
      {"an abscissa not a number", [](FitData& f, double v) { f.x[5] = v; }},
      {"first weight zero", [](FitData& f, double) { f.wx[0] = 0.0; }},
      {"a weight negative", [](FitData& f, double) { f.wx[6] = -1.0; }},
      {"a weight not a number", [](FitData& f, double v) { f.wx[2] = v; }},
      {"a data-set weight zero", [](FitData& f, double) { f.wy[0] = 0.0; }},
  };
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.what);
    FitData f = reference_data();
    s.apply(f, nan);
    std::fill(f.c.begin(), f.c.end(), 3.0);
    std::fill(f.wk.begin(), f.wk.end(), 3.0);
    EXPECT_EQ(f.fit(2, 0.0), 2);
    for (double v : f.c) ASSERT_EQ(v, 3.0);
    for (double v : f.wk) ASSERT_EQ(v, 3.0);
  }
}

TEST(GcvSpline, RejectsColumnLengthsShorterThanN) {
  FitData f = reference_data();
  const int32_t n = f.n();
  const int32_t short_column = n - 1;
  int32_t md = 2;
  double val = 0.0;
  f.spline.GCVSPL(f.x.data(), f.y.data(), &short_column, f.wx.data(), f.wy.data(), &f.m, &n, &f.k,
                  &md, &val, f.c.data(), &n, f.wk.data(), &f.ier);
  EXPECT_EQ(f.ier, 1);
  f.spline.GCVSPL(f.x.data(), f.y.data(), &n, f.wx.data(), f.wy.data(), &f.m, &n, &f.k, &md, &val,
                  f.c.data(), &short_column, f.wk.data(), &f.ier);
  EXPECT_EQ(f.ier, 1);
  const int32_t no_sets = 0;
  f.spline.GCVSPL(f.x.data(), f.y.data(), &n, f.wx.data(), f.wy.data(), &f.m, &n, &no_sets, &md,
                  &val, f.c.data(), &n, f.wk.data(), &f.ier);
  EXPECT_EQ(f.ier, 1);
}

TEST(GcvSpline, NegativeModeReusesTheMatricesOfThisCallSite) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(2, 0.0), 0);
  const std::vector<double> c = f.c;
  const std::vector<double> stats(f.wk.begin(), f.wk.begin() + 6);

  // Same data and the p found, matrices reused: the very same fit.
  ASSERT_EQ(f.fit(-1, stats[3]), 0);
  EXPECT_EQ(f.c, c);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(f.stat(i), stats[static_cast<size_t>(i - 1)]);

  // New values on the same abscissae, fitted at a given p with the stored matrices, match a fresh
  // fit of the same values.
  for (size_t i = 0; i < f.y.size(); ++i) f.y[i] = 50.0 * std::cos(3.0 * f.x[i]);
  ASSERT_EQ(f.fit(-1, 1e-8), 0);
  const std::vector<double> reused = f.c;
  FitData fresh = reference_data();
  fresh.y = f.y;
  ASSERT_EQ(fresh.fit(1, 1e-8), 0);
  for (size_t i = 0; i < reused.size(); ++i) EXPECT_NEAR(reused[i], fresh.c[i], 1e-11 * 50.0);

  // MD < -1 starts from the p in WK(4) and finds the same minimum.
  f.y = reference_data().y;
  f.wk[3] = stats[3] * 3.0;
  ASSERT_EQ(f.fit(-2, 0.0), 0);
  EXPECT_NEAR(f.stat(4), stats[3], 2e-5 * stats[3]);
}

TEST(GcvSpline, NegativeModeNeedsAnEarlierFitOfTheSameShape) {
  FitData fresh = reference_data();
  EXPECT_EQ(fresh.fit(-1, 1e-8), 3);  // nothing built yet on this object

  FitData f = reference_data();
  ASSERT_EQ(f.fit(1, 1e-8), 0);
  f.x.pop_back();
  f.y.pop_back();
  EXPECT_EQ(f.fit(-1, 1e-8), 3);  // N changed
  f = reference_data();
  ASSERT_EQ(f.fit(1, 1e-8), 0);
  f.m = 2;
  EXPECT_EQ(f.fit(-1, 1e-8), 3);  // M changed

  // A positive-mode call that failed built nothing, so a negative mode after it has nothing to
  // reuse, even with the same M and N.
  FitData g = reference_data();
  ASSERT_EQ(g.fit(1, 1e-8), 0);
  g.wx[3] = 0.0;
  ASSERT_EQ(g.fit(2, 0.0), 2);
  g.wx[3] = 1.0;
  EXPECT_EQ(g.fit(-2, 0.0), 3);
}

TEST(GcvSpline, EachCallSiteKeepsItsOwnState) {
  FitData a = reference_data();
  FitData b = reference_data();
  b.x.resize(50);
  b.y.resize(50);
  b.wx.resize(50);
  ASSERT_EQ(a.fit(2, 0.0), 0);
  ASSERT_EQ(b.fit(2, 0.0), 0);
  // b's positive call does not disturb what a reuses.
  EXPECT_EQ(a.fit(-2, 0.0), 0);
  EXPECT_EQ(b.fit(-2, 0.0), 0);
}

// Criterion of a mode at p, from the statistics a fit with MD = 1 leaves.
double criterion_at(FitData& f, int mode, double val, double p) {
  EXPECT_EQ(f.fit(1, p), 0);
  const double trn = f.stat(3) / f.n();
  switch (mode) {
    case 2:
      return f.stat(1);
    case 3:
      return f.stat(2) - val * (2.0 * trn - 1.0);
    default:
      return std::fabs(f.stat(3) - val);
  }
}

TEST(GcvSpline, EachModeMinimisesItsCriterion) {
  const std::vector<double> x = uneven_abscissae(80, 1.5);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    y[i] = 10.0 * std::sin(4.0 * x[i]) + 0.2 * std::sin(1234.5 * static_cast<double>(i * i));
  }
  struct ModeCase {
    int mode;
    double val;
  };
  for (const ModeCase& mc : {ModeCase{2, 0.0}, ModeCase{3, 0.02}, ModeCase{4, 60.0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mc.mode);
    FitData f(x, y, 3);
    ASSERT_EQ(f.fit(mc.mode, mc.val), 0);
    const double p = f.stat(4);
    ASSERT_GT(p, 0.0);
    const double found = mc.mode == 3   ? f.stat(5)
                         : mc.mode == 2 ? f.stat(1)
                                        : std::fabs(f.stat(3) - mc.val);
    FitData probe(x, y, 3);
    EXPECT_NEAR(criterion_at(probe, mc.mode, mc.val, p), found, 1e-12 + 1e-9 * std::fabs(found));
    EXPECT_LE(found, criterion_at(probe, mc.mode, mc.val, p * 1.5));
    EXPECT_LE(found, criterion_at(probe, mc.mode, mc.val, p / 1.5));
    if (mc.mode == 4) {
      EXPECT_NEAR(f.stat(3), mc.val, 1e-3);
    }
  }
}

TEST(GcvSpline, PolynomialsOfDegreeBelowMAreReproducedAtAnySmoothing) {
  const std::vector<double> x = uneven_abscissae(30, 3.0);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = 2.0 - 3.0 * x[i] + 0.5 * x[i] * x[i];
  // Up to p EL of about 1e7; beyond, the nearly singular B + p WE costs digits (see below).
  for (double p : {0.0, 1e-6, 1e-3, 1.0}) {
    FitData f(x, y, 3);
    ASSERT_EQ(f.fit(1, p), 0);
    for (double t : {0.0, 0.77, 1.5, 2.99, 3.0}) {
      EXPECT_NEAR(f.at(t), 2.0 - 3.0 * t + 0.5 * t * t, 1e-9) << "p " << p << " t " << t;
      EXPECT_NEAR(f.at(t, 2), 1.0, 1e-6) << "p " << p << " t " << t;
    }
  }
  // With the GCV search the residual is rounding alone; the search must still end with a fit.
  FitData g(x, y, 3);
  ASSERT_EQ(g.fit(2, 0.0), 0);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(g.at(x[i]), y[i], 1e-9);
}

TEST(GcvSpline, LargeSmoothingGivesTheLeastSquaresPolynomial) {
  // M = 2 and a large p: the fit tends to the straight line of least squares. As p EL grows the
  // matrix B + p WE nears the rank of WE and the decomposition without pivoting loses about
  // log10(p EL) digits, so at the clamp p EL = 1e15 only about one digit is left; here p EL is
  // about 1e9.
  const std::vector<double> x = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  const std::vector<double> y = {1.0, 3.0, 2.0, 5.0, 4.0, 6.0};
  FitData f(x, y, 2);
  ASSERT_EQ(f.fit(1, 1e8), 0);
  // Least-squares line through the points: slope 0.8857142857, intercept 1.2857142857.
  for (double t : {0.0, 2.5, 5.0})
    EXPECT_NEAR(f.at(t), 1.2857142857142858 + 0.8857142857142857 * t, 1e-6);
  EXPECT_NEAR(f.stat(3), 4.0, 1e-6);  // N - M residual degrees of freedom
}

TEST(GcvSpline, SeveralDataSetsShareOneDecompositionAndTheirWeights) {
  FitData one = reference_data();
  const size_t n = one.x.size();
  FitData two(one.x, one.y, 3, 2);
  two.y.resize(2 * n);
  for (size_t i = 0; i < n; ++i)
    two.y[n + i] = 20.0 * std::cos(5.0 * one.x[i]) + 0.1 * static_cast<double>(i % 4);
  two.wy = {1.0, 3.0};
  ASSERT_EQ(two.fit(1, 1e-8), 0);
  ASSERT_EQ(one.fit(1, 1e-8), 0);
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(two.c[i], one.c[i], 1e-9);
  FitData second(
      one.x, std::vector<double>(two.y.begin() + static_cast<std::ptrdiff_t>(n), two.y.end()), 3);
  ASSERT_EQ(second.fit(1, 1e-8), 0);
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(two.c[n + i], second.c[i], 1e-9);
  // The mean squared residual weighs the sets by WY and averages over N K points.
  EXPECT_NEAR(two.stat(2), (one.stat(2) + 3.0 * second.stat(2)) / 2.0, 1e-12);
  EXPECT_NEAR(two.stat(3), one.stat(3), 1e-9);
}

TEST(GcvSpline, ChoiceDoesNotDependOnTheUnitOfTime) {
  FitData seconds = reference_data();
  FitData millis = reference_data();
  for (double& t : millis.x) t *= 1000.0;
  ASSERT_EQ(seconds.fit(2, 0.0), 0);
  ASSERT_EQ(millis.fit(2, 0.0), 0);
  EXPECT_NEAR(millis.stat(4), seconds.stat(4) * std::pow(1000.0, 5), 2e-5 * millis.stat(4));
  EXPECT_NEAR(millis.stat(1), seconds.stat(1), 1e-9 * seconds.stat(1));
  for (double t : {0.0, 0.013, 0.5, 0.99, 1.0}) {
    EXPECT_NEAR(millis.at(1000.0 * t), seconds.at(t), 1e-5);
    EXPECT_NEAR(millis.at(1000.0 * t, 1) * 1000.0, seconds.at(t, 1), 1e-3);
  }
}

TEST(GcvSpline, SearchEndsWhenItsNumbersAreNotFinite) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(2, 0.0), 0);
  f.wk[3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(f.fit(-2, 0.0), 0);

  // Abscissae so close that the jumps of the basis overflow: the fit is meaningless, but the
  // search must still come to an end.
  FitData tiny = reference_data();
  for (double& t : tiny.x) t *= 1e-70;
  EXPECT_EQ(tiny.fit(2, 0.0), 0);
}

}  // namespace
}  // namespace gcv
