#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "derived/gcv/GcvRoutines.h"
#include "derived/gcv/GcvSpline.h"

namespace gcv {
namespace {

std::vector<double> uneven_knots(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  double t = -1.0;
  for (int i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = t;
    t += 0.05 + 0.04 * std::fabs(std::sin(2.3 * i));
  }
  return x;
}

using Dense = std::vector<std::vector<double>>;

// The full matrix of an N-row band matrix with H diagonals each side.
Dense dense_of(const std::vector<double>& band, int32_t n, int32_t h) {
  Dense a(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = std::max(1, i - h); j <= std::min(n, i + h); ++j) {
      a[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] =
          band[static_cast<size_t>(band_index(n, h, i, j))];
    }
  }
  return a;
}

// Inverse by Gauss-Jordan elimination with partial pivoting: the independent reference.
Dense dense_inverse(Dense a) {
  const size_t n = a.size();
  Dense inv(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    std::swap(a[col], a[pivot]);
    std::swap(inv[col], inv[pivot]);
    const double d = a[col][col];
    for (size_t k = 0; k < n; ++k) {
      a[col][k] /= d;
      inv[col][k] /= d;
    }
    for (size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      for (size_t k = 0; k < n; ++k) {
        a[r][k] -= f * a[col][k];
        inv[r][k] -= f * inv[col][k];
      }
    }
  }
  return inv;
}

// B + p WE for uneven knots and weights, as SPLC forms it.
struct System {
  int32_t m, n;
  std::vector<double> x, wx, b, we, a;
  System(int32_t half_order, int32_t count, double p) : m(half_order), n(count) {
    x = uneven_knots(n);
    wx.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) wx[static_cast<size_t>(i)] = 0.5 + 0.1 * (i % 5);
    b.assign(static_cast<size_t>(n * (2 * m - 1)), 0.0);
    we.assign(static_cast<size_t>(n * (2 * m + 1)), 0.0);
    BASIS(m, n, x.data(), b.data());
    PREP(m, n, x.data(), wx.data(), we.data());
    a.assign(we.size(), 0.0);
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = std::max(1, i - m); j <= std::min(n, i + m); ++j) {
        double v = p * we[static_cast<size_t>(band_index(n, m, i, j))];
        if (std::abs(j - i) < m) v += b[static_cast<size_t>(band_index(n, m - 1, i, j))];
        a[static_cast<size_t>(band_index(n, m, i, j))] = v;
      }
    }
  }
};

// Solutions and traces of the higher orders' systems, worse conditioned, agree with the dense
// inverse (itself rounded) to fewer digits.
double solution_tolerance(int32_t m) { return m <= 4 ? 1e-9 : 1e-7; }

// Half orders 1 to 4 run the kernels built for them; 5 the ones for any order.
TEST(GcvBand, DecompositionSolvesAndTracesLikeTheDenseInverse) {
  for (int32_t m : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const int32_t n = 3 * m + 7;
    System s(m, n, 1e-4);
    const Dense inv = dense_inverse(dense_of(s.a, n, m));
    const Dense we = dense_of(s.we, n, m);

    std::vector<double> lu = s.a;
    BANDET(lu.data(), m, n);
    std::vector<double> y(static_cast<size_t>(n)), c(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) y[static_cast<size_t>(i)] = std::cos(1.7 * i) + 0.3 * i;
    BANSOL(lu.data(), m, n, y.data(), c.data());
    for (size_t i = 0; i < c.size(); ++i) {
      double expect = 0.0;
      for (size_t k = 0; k < c.size(); ++k) expect += inv[i][k] * y[k];
      EXPECT_NEAR(c[i], expect, solution_tolerance(m) * (1.0 + std::fabs(expect)))
          << "c(" << i + 1 << ")";
    }

    double trace = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
      for (size_t k = 0; k < c.size(); ++k) trace += we[i][k] * inv[k][i];
    }
    EXPECT_NEAR(TRINV(s.we.data(), lu.data(), m, n), trace,
                solution_tolerance(m) * std::fabs(trace));
  }
}

// One fit of two data sets: the first set is solved beside the decomposition and the trace, the
// second on its own; both must solve B + p WE, and the statistics follow from the dense inverse.
TEST(GcvBand, OneFitSolvesEverySetAndTracesTheInverse) {
  for (int32_t m : {1, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const int32_t n = 4 * m + 9;
    const double p = 1e-4;
    System s(m, n, p);
    const Dense inv = dense_inverse(dense_of(s.a, n, m));
    const Dense we = dense_of(s.we, n, m);
    const int32_t k = 2;
    std::vector<double> y(static_cast<size_t>(n * k)), c(y.size(), 0.0);
    for (int32_t i = 0; i < n; ++i) {
      y[static_cast<size_t>(i)] = std::sin(0.9 * i) + 0.05 * i;
      y[static_cast<size_t>(n + i)] = std::cos(2.1 * i) - 0.5;
    }
    const std::vector<double> wy{1.0, 2.5};
    std::vector<double> a(s.a.size(), 0.0);
    double stat[6] = {};
    SplcWork work;
    const double gcv = SPLC(m, n, k, y.data(), n, s.wx.data(), wy.data(), 2, 0.0, p, 1.0, c.data(),
                            n, stat, a.data(), s.b.data(), s.we.data(), work);

    const Dense b = dense_of(s.b, n, m - 1);
    long double esn = 0.0L;
    for (int32_t set = 0; set < k; ++set) {
      const double* ys = y.data() + set * n;
      const double* cs = c.data() + set * n;
      long double squares = 0.0L;
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        double expect = 0.0;
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) expect += inv[i][j] * ys[j];
        EXPECT_NEAR(cs[i], expect, solution_tolerance(m) * (1.0 + std::fabs(expect)))
            << "set " << set;
        long double fit = 0.0L;
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) fit += b[i][j] * cs[j];
        const long double r = ys[i] - fit;
        squares += s.wx[i] * r * r;
      }
      esn += wy[static_cast<size_t>(set)] * squares;
    }
    double trace = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      for (size_t j = 0; j < static_cast<size_t>(n); ++j) trace += we[i][j] * inv[j][i];
    }
    EXPECT_NEAR(stat[2], p * trace, 1e-9 * p * std::fabs(trace));
    const double trn = stat[2] / n;
    EXPECT_NEAR(stat[1], static_cast<double>(esn) / (n * k), 1e-9 * stat[1]);
    EXPECT_DOUBLE_EQ(gcv, stat[1] / trn / trn);
  }
}

TEST(GcvBand, LinearSplineDesignIsTheIdentity) {
  const std::vector<double> x = uneven_knots(9);
  std::vector<double> b(9, -1.0);
  EXPECT_DOUBLE_EQ(BASIS(1, 9, x.data(), b.data()), 1.0);
  for (double v : b) EXPECT_DOUBLE_EQ(v, 1.0);
}

// The ratio of the norms of WE and B starts the search for the smoothing parameter, so the basis
// must be normalised as the package normalises it: the B-splines of full windows sum to one, the
// end functions are plain divided differences. On equal spacing h with M = 3 a full column of B
// sums to 1 and of WE to 64 / h^5; the end columns with 4, 5 and 6 knots sum to 30 h^2, 16.25 h
// and 3 in B and to 160 / h^3, 80 / h^4 and 32 / h^5 in WE; each norm is its total over N.
TEST(GcvBand, NormsFollowThePackagesBasis) {
  for (double h : {0.01, 0.5}) {
    SCOPED_TRACE(testing::Message() << "h = " << h);
    const int32_t m = 3, n = 20;
    std::vector<double> x(static_cast<size_t>(n)), wx(x.size(), 1.0);
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = -0.3 + h * i;
    std::vector<double> b(static_cast<size_t>(n * (2 * m - 1))),
        we(static_cast<size_t>(n * (2 * m + 1)));
    const double full = n - 2 * m;
    const double r = (full + 2.0 * (3.0 + 16.25 * h + 30.0 * h * h)) / n;
    const double h3 = h * h * h, h4 = h3 * h, h5 = h4 * h;
    const double e = (full * 64.0 / h5 + 2.0 * (32.0 / h5 + 80.0 / h4 + 160.0 / h3)) / n;
    EXPECT_NEAR(BASIS(m, n, x.data(), b.data()), r, 1e-12 * r);
    EXPECT_NEAR(PREP(m, n, x.data(), wx.data(), we.data()), e, 1e-12 * e);
  }
}

// Column j of B holds phi_j at the knots and column j of WE its weighted jumps: both must agree
// with what SPLDER evaluates for the coefficient vector that selects phi_j. Enough knots that
// every order has intervals far from both ends, where SPLDER evaluates ordinary B-splines, as
// well as intervals near the ends.
TEST(GcvBand, DesignMatricesMatchTheEvaluatedBasis) {
  for (int32_t m : {1, 2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "M = " << m);
    const int32_t n = 4 * m + 3;
    System s(m, n, 0.0);
    const Dense b = dense_of(s.b, n, m - 1);
    const Dense we = dense_of(s.we, n, m);
    const int32_t top = 2 * m - 1;
    const double sign_m = (m % 2 == 0) ? 1.0 : -1.0;
    std::vector<double> q(static_cast<size_t>(2 * m));
    for (int32_t j = 1; j <= n; ++j) {
      std::vector<double> c(static_cast<size_t>(n), 0.0);
      c[static_cast<size_t>(j - 1)] = 1.0;
      for (int32_t i = 1; i <= n; ++i) {
        const size_t r = static_cast<size_t>(i - 1), k = static_cast<size_t>(j - 1);
        int32_t l = 0;
        const double xi = s.x[r];
        const int32_t zero = 0;
        EXPECT_NEAR(SPLDER(&zero, &m, &n, &xi, s.x.data(), c.data(), &l, q.data()), b[r][k],
                    1e-12 * (1.0 + std::fabs(b[r][k])))
            << "B(" << i << ", " << j << ")";
        // The jump of the top derivative at x_i: the piece after x_i minus the piece before it.
        const double after = SPLDER(&top, &m, &n, &xi, s.x.data(), c.data(), &l, q.data());
        double before = 0.0;
        if (i > 1) {
          const double inside = 0.5 * (s.x[r - 1] + xi);
          before = SPLDER(&top, &m, &n, &inside, s.x.data(), c.data(), &l, q.data());
        } else {
          const double outside = xi - 1.0;
          before = SPLDER(&top, &m, &n, &outside, s.x.data(), c.data(), &l, q.data());
        }
        double jump = after - before;
        if (i == n) {
          const double outside = xi + 1.0;
          jump = SPLDER(&top, &m, &n, &outside, s.x.data(), c.data(), &l, q.data()) - after;
        }
        const double expect = sign_m * we[r][k] * s.wx[r];
        EXPECT_NEAR(jump, expect, 1e-8 * (1.0 + std::fabs(expect)))
            << "WE(" << i << ", " << j << ")";
      }
    }
  }
}

TEST(GcvBand, SearchFindsTheIntervalFromAnyHint) {
  const std::vector<double> x = uneven_knots(12);
  const int32_t n = 12;
  for (int32_t hint : {-5, 0, 1, 6, 11, 12, 400}) {
    for (int32_t i = 1; i < n; ++i) {
      const double inside = 0.3 * x[static_cast<size_t>(i - 1)] + 0.7 * x[static_cast<size_t>(i)];
      int32_t l = hint;
      SEARCH(n, x.data(), inside, &l);
      EXPECT_EQ(l, i);
      l = hint;
      SEARCH(n, x.data(), x[static_cast<size_t>(i - 1)], &l);
      EXPECT_EQ(l, i);  // a knot opens the interval to its right
    }
    int32_t l = hint;
    SEARCH(n, x.data(), x.front() - 1.0, &l);
    EXPECT_EQ(l, 1);
    l = hint;
    SEARCH(n, x.data(), x.back(), &l);
    EXPECT_EQ(l, n - 1);
    l = hint;
    SEARCH(n, x.data(), x.back() + 1.0, &l);
    EXPECT_EQ(l, n - 1);
  }
}

}  // namespace
}  // namespace gcv
