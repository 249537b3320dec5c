#include "derived/gcv/GcvSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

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
    y[static_cast<size_t>(i)] =
        100.0 * std::sin(2.0 * kPi * x[static_cast<size_t>(i)]) +
        0.3 * (static_cast<double>((7919L * i) % 101) / 101.0 - 0.5);
  }
  return FitData(x, y, 3);
}

// The published package's results for the reference data with MD = 2.
constexpr double kRefStats[6] = {1.10666880585229e-2, 7.36997374383758e-3, 82.4224481259533,
                                 5.81076029000173e-9, 1.66115024061500e-3, 9.03112398445257e-3};
constexpr double kRefAtHalf[3] = {-5.39145054356815e-4, -628.204597619234, -2.32808197173757};
// Size of the d-th derivative of the data (amplitude times (2 pi)^d): the scale against which the
// values at t = 0.5, which lie near zeros of the curve, are compared.
double derivative_scale(int d) { return 100.0 * std::pow(2.0 * kPi, d); }

TEST(GcvSpline, ReferenceFitAtThePublishedSmoothingParameterAgrees) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(1, kRefStats[3]), 0);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(f.stat(i), kRefStats[i - 1], 1e-9 * std::fabs(kRefStats[i - 1])) << "WK(" << i << ")";
  }
  EXPECT_NEAR(f.at(0.5, 1), kRefAtHalf[1], 1e-9 * std::fabs(kRefAtHalf[1]));
  for (int d : {0, 2}) {
    EXPECT_NEAR(f.at(0.5, d), kRefAtHalf[d], 1e-9 * derivative_scale(d)) << "derivative " << d;
  }
}

// The GCV function is flat to about 1e-12 over the last golden-section brackets, below the
// rounding of the criterion itself, so the last few steps of the search (and with them the
// digits of p beyond the search's tolerance of 1e-6) follow rounding. The minimum value, WK(1),
// is reproduced to 1e-9; p and the statistics that move with it agree to the search tolerance.
TEST(GcvSpline, ReferenceGcvSearchFindsThePublishedMinimum) {
  FitData f = reference_data();
  ASSERT_EQ(f.fit(2, 20.0), 0);
  EXPECT_NEAR(f.stat(1), kRefStats[0], 1e-9 * kRefStats[0]);
  EXPECT_NEAR(f.stat(4), kRefStats[3], 2e-5 * kRefStats[3]);
  for (int i : {2, 3, 5, 6}) {
    EXPECT_NEAR(f.stat(i), kRefStats[i - 1], 1e-5 * std::fabs(kRefStats[i - 1])) << "WK(" << i << ")";
  }
  for (int d = 0; d <= 2; ++d) {
    EXPECT_NEAR(f.at(0.5, d), kRefAtHalf[d], 1e-8 * derivative_scale(d)) << "derivative " << d;
  }
  // The statistics hang together as defined: WK(1) = WK(6) / TRN, WK(6) = WK(2) / TRN.
  const double trn = f.stat(3) / 101.0;
  EXPECT_NEAR(f.stat(6), f.stat(2) / trn, 1e-14);
  EXPECT_NEAR(f.stat(1), f.stat(6) / trn, 1e-14);
  EXPECT_NEAR(f.stat(5), f.stat(6) - f.stat(2), 1e-15);
}

}  // namespace
}  // namespace gcv
