#include "derived/gcv/GcvSpline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "derived/gcv/GcvRoutines.h"

namespace gcv {

namespace {

constexpr double kRatio = 2.0;
constexpr double kTau = 1.618033983;
constexpr double kTol = 1e-6;
constexpr double kEps = 1e-15;

// The golden-section search shrinks its bracket by 0.618 a step and meets its tolerance in some 30
// steps from any finite bracket; the bound only keeps a start value or a criterion that is not a
// finite number from looping for ever.
constexpr int kMaxGoldenSteps = 1000;

// The derivative of order `ider` at t of the B-spline sum of order k whose live functions on
// [X(pos), X(pos+1)) have the coefficients C(pos+1-k/2) .. C(pos+k/2) and the knots X(pos+1-k)
// .. X(pos+k). q holds at least k reals.
double interior_derivative(int32_t ider, int32_t k, int32_t pos, double t, const double* X,
                           const double* C, double* q) {
  // q[j], j = 0 .. k-1, is the coefficient of the function whose first knot is X(pos+1-k+j).
  const double* c = C + (pos - k / 2);
  for (int32_t j = 0; j < k; ++j) q[j] = c[j];
  // Knot X(pos + d) as seen from the interval, d in 1-k .. k.
  const double* x = X + (pos - 1);
  for (int32_t r = 1; r <= ider; ++r) {
    const double order = k - r;
    for (int32_t j = 0; j < k - r; ++j) {
      // Functions j and j+1 of the remaining order share the knots x[j+1-(k-r)] .. x[j+1].
      const int32_t lo = j + 1 - (k - r);
      const int32_t hi = j + 1;
      q[j] = (q[j + 1] - q[j]) / (x[hi] - x[lo]) * order;
    }
  }
  for (int32_t r = ider + 1; r < k; ++r) {
    for (int32_t j = 0; j < k - r; ++j) {
      const int32_t lo = j + 1 - (k - r);
      const int32_t hi = j + 1;
      const double right = x[hi] - t;
      const double left = t - x[lo];
      q[j] = (q[j + 1] * left + q[j] * right) / (x[hi] - x[lo]);
    }
  }
  return q[0];
}

// The derivative of order `ider` at t of the piece after knot `pos` (0 before the first knot, N
// after the last) as the sum of the basis functions live there, each evaluated on its own: the
// form that holds near the ends, where the basis functions are not ordinary B-splines.
double end_derivative(int32_t ider, int32_t m, int32_t n, int32_t pos, double t, const double* X,
                      const double* C, double* q) {
  const int32_t deg = 2 * m - 1 - ider;
  double factor = 1.0;
  for (int32_t i = deg + 1; i <= 2 * m - 1; ++i) factor *= i;
  const bool odd = (ider % 2) == 1;

  double sum = 0.0;
  const int32_t first = std::max(1, pos + 1 - m);
  const int32_t last = std::min(n, pos + m);
  for (int32_t j = first; j <= last; ++j) {
    double v = detail::basis_scale(m, n, X, j) * detail::basis_piece(m, n, X, j, deg, pos, t, q);
    if (odd && !detail::basis_is_right_end(m, n, j)) v = -v;
    sum += C[j - 1] * v;
  }
  return factor * sum;
}

}  // namespace

int64_t gcvspl_work_size(int32_t n, int32_t m) {
  return static_cast<int64_t>(n) + 6 * (static_cast<int64_t>(n) * m + 1);
}

void GcvSpline::GCVSPL(const double* X, const double* Y, const int32_t* NY, const double* WX,
                       const double* WY, const int32_t* M, const int32_t* N, const int32_t* K,
                       const int32_t* MD, const double* VAL, double* C, const int32_t* NC,
                       double* WK, int32_t* IER) {
  const int32_t m = *M;
  const int32_t n = *N;
  const int32_t k = *K;
  const int32_t md = *MD;
  const double val = *VAL;
  *IER = 0;

  // The mode and its value. A value that is not a number is as wrong as a negative one.
  if (md == 0 || md > 4 || md < -4) {
    *IER = 3;
    return;
  }
  const int32_t mode = std::abs(md);
  if ((mode == 1 || mode == 3) && !(val >= 0.0)) {
    *IER = 3;
    return;
  }
  if (mode == 4 && !(val >= 0.0 && val <= static_cast<double>(n) - static_cast<double>(m))) {
    *IER = 3;
    return;
  }

  // A negative mode reuses the matrices of the last positive-mode fit on this object, which must
  // have had the same order and number of points and must have built them.
  const int64_t m2 = 2 * static_cast<int64_t>(m);
  const int64_t nm1 = static_cast<int64_t>(n) - 1;
  if (md > 0) {
    saved_m2_ = m2;
    saved_nm1_ = nm1;
    design_ready_ = false;
  } else if (!design_ready_ || m2 != saved_m2_ || nm1 != saved_nm1_) {
    *IER = 3;
    return;
  }

  if (m <= 0 || n < m2 || k < 1 || *NY < n || *NC < n) {
    *IER = 1;
    return;
  }
  if (!(WX[0] > 0.0)) {
    *IER = 2;
    return;
  }
  for (int32_t i = 1; i < n; ++i) {
    if (!(WX[i] > 0.0) || !(X[i - 1] < X[i])) {
      *IER = 2;
      return;
    }
  }
  for (int32_t j = 0; j < k; ++j) {
    if (!(WY[j] > 0.0)) {
      *IER = 2;
      return;
    }
  }

  double* stat = WK;
  double* a = WK + 6;
  double* b = a + static_cast<std::ptrdiff_t>(n) * (2 * m + 1);
  double* we = b + static_cast<std::ptrdiff_t>(n) * (2 * m - 1);

  if (md > 0) {
    const double r = BASIS(m, n, X, b);
    const double e = PREP(m, n, X, WX, we);
    el_ = e / r;
    design_ready_ = true;
  }
  const double el = el_;
  SplcWork work;
  auto criterion = [&](double p) {
    return SPLC(m, n, k, Y, *NY, WX, WY, mode, val, p, el, C, *NC, stat, a, b, we, work);
  };

  double p = val;
  if (mode != 1) {
    p = [&]() {
      const double inv_tau = 1.0 / kTau;
      double r1 = (md < -1) ? stat[3] : 1.0 / el;
      double r2 = kRatio * r1;
      double gf2 = criterion(r2);
      double gf1 = criterion(r1);
      // Walk down until the criterion rises again, or interpolation is reached.
      while (gf1 <= gf2) {
        if (stat[3] <= 0.0) return r1;
        r2 = r1;
        gf2 = gf1;
        r1 /= kRatio;
        gf1 = criterion(r1);
      }
      // Walk up until the criterion rises; at the least-squares polynomial limit the lower
      // bracket is taken.
      double r3 = kRatio * r2;
      double gf3 = criterion(r3);
      while (gf3 <= gf2) {
        if (stat[3] >= 1.0 / kEps || r3 >= 2.0 / kEps) return r1;
        r2 = r3;
        gf2 = gf3;
        r3 *= kRatio;
        gf3 = criterion(r3);
      }
      // Golden-section search of [R1, R3].
      r2 = r3;
      gf2 = gf3;
      double step = (r2 - r1) * inv_tau;
      double r4 = r1 + step;
      r3 = r2 - step;
      gf3 = criterion(r3);
      double gf4 = criterion(r4);
      auto narrow = [&]() {
        const double err = (r2 - r1) / (r1 + r2);
        return err * err + 1.0 == 1.0 || err <= kTol;
      };
      for (int steps = 0; steps < kMaxGoldenSteps; ++steps) {
        if (gf3 <= gf4) {
          r2 = r4;
          gf2 = gf4;
          if (narrow()) break;
          r4 = r3;
          gf4 = gf3;
          step *= inv_tau;
          r3 = r2 - step;
          gf3 = criterion(r3);
        } else {
          r1 = r3;
          gf1 = gf3;
          if (narrow()) break;
          r3 = r4;
          gf3 = gf4;
          step *= inv_tau;
          r4 = r1 + step;
          gf4 = criterion(r4);
        }
      }
      return (r1 + r2) / 2.0;
    }();
  }
  criterion(p);
}

double SPLDER(const int32_t* IDER, const int32_t* M, const int32_t* N, const double* T,
              const double* X, const double* C, int32_t* L, double* Q) {
  const int32_t ider = *IDER;
  const int32_t m = *M;
  const int32_t n = *N;
  if (ider < 0 || ider >= 2 * static_cast<int64_t>(m)) return 0.0;
  if (m <= 0 || n < 2 * m) return std::numeric_limits<double>::quiet_NaN();

  const double t = *T;
  SEARCH(n, X, t, L);
  int32_t pos = *L;
  if (t < X[0]) {
    pos = 0;
  } else if (t > X[n - 1]) {
    pos = n;
  }

  // Away from the ends every basis function that is live on the interval is an ordinary
  // B-spline of order 2M, so the fit there is evaluated as one: difference the coefficients once
  // per derivative order, then blend them down to the value (O(M^2), knot differences only).
  const int32_t k = 2 * m;
  if (pos >= k && static_cast<int64_t>(pos) + k <= n)
    return interior_derivative(ider, k, pos, t, X, C, Q);

  return end_derivative(ider, m, n, pos, t, X, C, Q);
}

bool SplinePieces::Prepare(int32_t m, int32_t n, const double* X, const double* C) {
  order_ = 0;
  n_ = 0;
  x_.clear();
  c_.clear();
  taylor_.clear();
  falling_.clear();
  if (m <= 0 || n < 2 * static_cast<int64_t>(m)) return false;
  const int32_t k = 2 * m;
  const auto order = static_cast<size_t>(k);
  x_.assign(X, X + n);
  c_.assign(C, C + n);
  taylor_.resize((static_cast<size_t>(n) + 1) * order);
  falling_.assign(order * order, 0.0);
  std::vector<double> inverse_factorial(order);
  double factorial = 1.0;
  for (int32_t j = 0; j < k; ++j) {
    if (j > 0) factorial *= j;
    inverse_factorial[static_cast<size_t>(j)] = 1.0 / factorial;
    double product = 1.0;
    for (int32_t d = 0; d <= j; ++d) {
      falling_[static_cast<size_t>(d) * order + static_cast<size_t>(j)] = product;
      product *= j - d;
    }
  }

  // Pieces within 2M intervals of an end are evaluated as SPLDER evaluates them (their basis
  // functions are not B-splines there, and their sums cancel): they keep no coefficients. The
  // others take the steps of interior_derivative at their left knot, for every order at once:
  // levels[r] holds the coefficients differenced r times, and the reciprocal knot spans and the
  // blending weights at the knot are formed once per piece for all orders.
  std::vector<double> levels(order * order);
  std::vector<double> inverse_span(order * order);
  std::vector<double> left(order * order);
  std::vector<double> right(order * order);
  std::vector<double> q(order);
  for (int32_t pos = k; static_cast<int64_t>(pos) + k <= n; ++pos) {
    double* a = taylor_.data() + static_cast<size_t>(pos) * order;
    const double* x = X + (pos - 1);
    const double origin = x[0];
    // Row s: functions j and j+1 of order k - s share the knots x[j+1-(k-s)] .. x[j+1].
    for (int32_t s = 1; s < k; ++s) {
      double* inverse = inverse_span.data() + static_cast<size_t>(s) * order;
      double* l = left.data() + static_cast<size_t>(s) * order;
      double* r = right.data() + static_cast<size_t>(s) * order;
      for (int32_t j = 0; j < k - s; ++j) {
        const int32_t lo = j + 1 - (k - s);
        const int32_t hi = j + 1;
        inverse[j] = 1.0 / (x[hi] - x[lo]);
        l[j] = origin - x[lo];
        r[j] = x[hi] - origin;
      }
    }
    const double* c = C + (pos - k / 2);
    double* level = levels.data();
    for (int32_t j = 0; j < k; ++j) level[j] = c[j];
    for (int32_t r = 1; r < k; ++r) {
      const double* below = level;
      level += order;
      const double factor = k - r;
      // Divided as interior_derivative divides: the differences cancel, and the highest
      // derivatives keep its rounding.
      for (int32_t j = 0; j < k - r; ++j) {
        const int32_t lo = j + 1 - (k - r);
        const int32_t hi = j + 1;
        level[j] = (below[j + 1] - below[j]) / (x[hi] - x[lo]) * factor;
      }
    }
    for (int32_t r = 0; r < k; ++r) {
      const double* from = levels.data() + static_cast<size_t>(r) * order;
      for (int32_t j = 0; j < k - r; ++j) q[static_cast<size_t>(j)] = from[j];
      for (int32_t s = r + 1; s < k; ++s) {
        const double* inverse = inverse_span.data() + static_cast<size_t>(s) * order;
        const double* l = left.data() + static_cast<size_t>(s) * order;
        const double* rr = right.data() + static_cast<size_t>(s) * order;
        for (int32_t j = 0; j < k - s; ++j) {
          const auto i = static_cast<size_t>(j);
          q[i] = (q[i + 1] * l[j] + q[i] * rr[j]) * inverse[j];
        }
      }
      a[r] = q[0] * inverse_factorial[static_cast<size_t>(r)];
    }
  }
  order_ = k;
  n_ = n;
  return true;
}

double SplinePieces::EvaluateSlowly(int32_t ider, double t, int32_t* l) const {
  if (order_ == 0) return std::numeric_limits<double>::quiet_NaN();
  if (ider < 0 || ider >= order_) return 0.0;
  const int32_t n = n_;
  const int32_t k = order_;
  const double* x = x_.data();
  SEARCH(n, x, t, l);
  int32_t pos = *l;
  if (t < x[0]) {
    pos = 0;
  } else if (t > x[n - 1]) {
    pos = n;
  }
  if (pos >= k && static_cast<int64_t>(pos) + k <= n) return Horner(ider, pos, t - x[pos - 1]);
  // Up to 2 x 16 reals of work for the half orders the data functions use; more on the heap.
  std::array<double, 32> small;
  std::vector<double> large;
  double* q = small.data();
  if (static_cast<size_t>(k) > small.size()) {
    large.resize(static_cast<size_t>(k));
    q = large.data();
  }
  return end_derivative(ider, k / 2, n, pos, t, x, c_.data(), q);
}

}  // namespace gcv
