#include "derived/gcv/GcvRoutines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gcv {

namespace {

constexpr double kEps = 1e-15;

// First and last knot of phi_j.
int32_t first_knot(int32_t m, int32_t j) { return std::max(1, j - m); }
int32_t last_knot(int32_t m, int32_t n, int32_t j) { return std::min(n, j + m); }

// Divided difference over x_lo .. x_hi (hi > lo) of the step that is 1 at the knots after `pos`
// and 0 at the others: zero unless the step falls inside the window.
double step_difference(const double* x, int32_t lo, int32_t hi, int32_t pos) {
  if (pos < lo || pos >= hi) return 0.0;
  double sum = 0.0;
  for (int32_t c = pos + 1; c <= hi; ++c) {
    double w = 1.0;
    for (int32_t l = lo; l <= hi; ++l) {
      if (l != c) w *= x[c - 1] - x[l - 1];
    }
    sum += 1.0 / w;
  }
  return sum;
}

double factorial_ratio(int32_t top, int32_t bottom) {
  double f = 1.0;
  for (int32_t i = bottom + 1; i <= top; ++i) f *= i;
  return f;
}

}  // namespace

namespace detail {

bool basis_is_right_end(int32_t m, int32_t n, int32_t j) { return j + m > n; }

double basis_scale(int32_t m, int32_t n, const double* x, int32_t j) {
  // The ordinary B-splines, whose windows hold all 2M+1 knots, are multiplied by their span
  // x_b - x_a and then sum to one; the end functions keep the plain divided difference. The
  // norms of B and WE, whose ratio EL starts the search for the smoothing parameter, are taken
  // over this basis, and the package's results depend on it: any other normalisation starts the
  // search elsewhere and ends it on another point of its last bracket. For M = 1 it makes B the
  // identity (the end functions are then 1 at their own knot).
  const int32_t a = first_knot(m, j);
  const int32_t b = last_knot(m, n, j);
  if (b - a == 2 * m) return x[b - 1] - x[a - 1];
  return 1.0;
}

double basis_piece(int32_t m, int32_t n, const double* x, int32_t j, int32_t deg, int32_t pos,
                   double t, double* q) {
  const int32_t a = first_knot(m, j);
  const int32_t b = last_knot(m, n, j);
  const bool right = basis_is_right_end(m, n, j);
  const int32_t r = b - a;
  const int32_t s0 = std::max(0, r - deg);  // window already spanned at degree 0
  const int32_t levels = r - s0;
  const int32_t q0 = deg - levels;  // degree of the single-knot terms (0 when s0 > 0)

  for (int32_t l = 0; l <= levels; ++l) {
    const int32_t c = a + l;
    if (s0 == 0) {
      const bool live = right ? (c <= pos) : (c > pos);
      if (!live) {
        q[l] = 0.0;
      } else {
        const double d = right ? t - x[c - 1] : x[c - 1] - t;
        double v = 1.0;
        for (int32_t e = 0; e < q0; ++e) v *= d;
        q[l] = v;
      }
    } else {
      const double dd = step_difference(x, c, c + s0, pos);
      // The right-end functions are (-1)^r times divided differences of (t - x)_+, and the
      // step (t - x)_+^0 is one minus the step of the left-end functions.
      q[l] = (right && s0 % 2 == 0) ? -dd : dd;
    }
  }
  for (int32_t s = 1; s <= levels; ++s) {
    for (int32_t l = 0; l <= levels - s; ++l) {
      const int32_t lo = a + l;
      const int32_t hi = a + l + s0 + s;
      q[l] = ((x[hi - 1] - t) * q[l + 1] + (t - x[lo - 1]) * q[l]) / (x[hi - 1] - x[lo - 1]);
    }
  }
  return q[0];
}

}  // namespace detail

double BASIS(int32_t m, int32_t n, const double* x, double* b) {
  const int32_t h = m - 1;
  std::vector<double> q(static_cast<size_t>(2 * m));
  double sum = 0.0;
  std::fill(b, b + static_cast<std::ptrdiff_t>(n) * (2 * h + 1), 0.0);
  for (int32_t j = 1; j <= n; ++j) {
    const double scale = detail::basis_scale(m, n, x, j);
    for (int32_t i = std::max(1, j - h); i <= std::min(n, j + h); ++i) {
      const double v = scale * detail::basis_piece(m, n, x, j, 2 * m - 1, i, x[i - 1], q.data());
      b[band_index(n, h, i, j)] = v;
      sum += std::fabs(v);
    }
  }
  return sum / n;
}

double PREP(int32_t m, int32_t n, const double* x, const double* wx, double* we) {
  const int32_t h = m;
  const double jump_factor = factorial_ratio(2 * m - 1, 0);
  const double sign_m = (m % 2 == 0) ? 1.0 : -1.0;
  double sum = 0.0;
  std::fill(we, we + static_cast<std::ptrdiff_t>(n) * (2 * h + 1), 0.0);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t a = first_knot(m, j);
    const int32_t b = last_knot(m, n, j);
    double factor = sign_m * jump_factor * detail::basis_scale(m, n, x, j);
    if (detail::basis_is_right_end(m, n, j) && (b - a) % 2 == 1) factor = -factor;
    for (int32_t i = a; i <= b; ++i) {
      double w = 1.0;
      for (int32_t l = a; l <= b; ++l) {
        if (l != i) w *= x[i - 1] - x[l - 1];
      }
      const double v = factor / w / wx[i - 1];
      we[band_index(n, h, i, j)] = v;
      sum += std::fabs(v);
    }
  }
  return sum / n;
}

void BANDET(double* e, int32_t m, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    const double pivot = e[band_index(n, m, i, i)];
    const int32_t last = std::min(n, i + m);
    for (int32_t k = i + 1; k <= last; ++k) {
      const double f = e[band_index(n, m, k, i)] / pivot;
      e[band_index(n, m, k, i)] = f;
      if (f == 0.0) continue;
      for (int32_t j = i + 1; j <= last; ++j) {
        e[band_index(n, m, k, j)] -= f * e[band_index(n, m, i, j)];
      }
    }
  }
}

void BANSOL(const double* e, int32_t m, int32_t n, const double* y, double* c) {
  for (int32_t i = 1; i <= n; ++i) {
    double v = y[i - 1];
    for (int32_t k = std::max(1, i - m); k < i; ++k) v -= e[band_index(n, m, i, k)] * c[k - 1];
    c[i - 1] = v;
  }
  for (int32_t i = n; i >= 1; --i) {
    double v = c[i - 1];
    const int32_t last = std::min(n, i + m);
    for (int32_t k = i + 1; k <= last; ++k) v -= e[band_index(n, m, i, k)] * c[k - 1];
    c[i - 1] = v / e[band_index(n, m, i, i)];
  }
}

double TRINV(const double* we, const double* e, int32_t m, int32_t n) {
  // Rows i .. i+M of the inverse Z inside the band, kept in a ring; row i of Z follows from the
  // rows below it (Z = D^-1 L^-1 + (I - V) Z above the diagonal, Z = Z (I - L) below it, where
  // E = L D V). Each row adds its share of trace(WE Z) = sum WE(j, i) Z(i, j).
  const int32_t w = 2 * m + 1;
  const int32_t rows = m + 1;
  std::vector<double> ring(static_cast<size_t>(rows) * w, 0.0);
  auto z = [&](int32_t i, int32_t j) -> double& {
    return ring[static_cast<size_t>(i % rows) * w + (j - i + m)];
  };
  double trace = 0.0;
  for (int32_t i = n; i >= 1; --i) {
    const double d = e[band_index(n, m, i, i)];
    const int32_t hi = std::min(n, i + m);
    const int32_t lo = std::max(1, i - m);
    for (int32_t j = hi; j >= i; --j) {
      double v = (j == i) ? 1.0 / d : 0.0;
      for (int32_t k = i + 1; k <= hi; ++k) v -= e[band_index(n, m, i, k)] / d * z(k, j);
      z(i, j) = v;
    }
    for (int32_t j = i - 1; j >= lo; --j) {
      double v = 0.0;
      const int32_t kmax = std::min(n, j + m);
      for (int32_t k = j + 1; k <= kmax; ++k) v -= z(i, k) * e[band_index(n, m, k, j)];
      z(i, j) = v;
    }
    for (int32_t j = lo; j <= hi; ++j) trace += we[band_index(n, m, j, i)] * z(i, j);
  }
  return trace;
}

double SPLC(int32_t m, int32_t n, int32_t k, const double* y, int32_t ny, const double* wx,
            const double* wy, int32_t mode, double val, double p, double el, double* c, int32_t nc,
            double* stat, double* a, const double* b, const double* we) {
  stat[3] = p;
  if (p * el < kEps) {
    p = kEps / el;
    stat[3] = 0.0;
  }
  if (p * el * kEps > 1.0) {
    p = 1.0 / (el * kEps);
    stat[3] = p;
  }
  const int32_t hb = m - 1;
  const int32_t w = 2 * m + 1;
  for (int32_t d = 0; d < w; ++d) {
    const int32_t off = d - m;  // j - i
    for (int32_t i = 1; i <= n; ++i) {
      const std::ptrdiff_t idx = static_cast<std::ptrdiff_t>(d) * n + (i - 1);
      double v = p * we[idx];
      if (std::abs(off) <= hb) v += b[band_index(n, hb, i, i + off)];
      a[idx] = v;
    }
  }
  BANDET(a, m, n);

  // Near the end of the search the criterion is compared between smoothing parameters a
  // millionth apart, where it differs by some 1e-14 of its value. Rounding the elements of
  // B + p WE alone moves the solution, and with it the residual, by about 1e-12 of the criterion,
  // so the last steps would follow rounding rather than the data. One step of refinement against
  // the unrounded matrix, with the residuals summed in extended precision, brings the error down
  // to about 1e-14.
  std::vector<double> correction(static_cast<size_t>(n));
  long double esn_sum = 0.0L;
  for (int32_t set = 0; set < k; ++set) {
    const double* ys = y + static_cast<std::ptrdiff_t>(set) * ny;
    double* cs = c + static_cast<std::ptrdiff_t>(set) * nc;
    BANSOL(a, m, n, ys, cs);
    for (int32_t i = 1; i <= n; ++i) {
      long double r = ys[i - 1];
      for (int32_t j = std::max(1, i - m); j <= std::min(n, i + m); ++j) {
        long double aij = static_cast<long double>(p) * we[band_index(n, m, i, j)];
        if (std::abs(j - i) <= hb) aij += b[band_index(n, hb, i, j)];
        r -= aij * cs[j - 1];
      }
      correction[static_cast<size_t>(i - 1)] = static_cast<double>(r);
    }
    BANSOL(a, m, n, correction.data(), correction.data());
    for (int32_t i = 0; i < n; ++i) cs[i] += correction[static_cast<size_t>(i)];
    long double sum = 0.0L;
    for (int32_t i = 1; i <= n; ++i) {
      long double fit = 0.0L;
      for (int32_t j = std::max(1, i - hb); j <= std::min(n, i + hb); ++j) {
        fit += static_cast<long double>(b[band_index(n, hb, i, j)]) * cs[j - 1];
      }
      const long double r = ys[i - 1] - fit;
      sum += wx[i - 1] * r * r;
    }
    esn_sum += wy[set] * sum;
  }
  double esn = static_cast<double>(esn_sum);

  stat[2] = p * TRINV(we, a, m, n);
  const double trn = stat[2] / n;
  esn /= static_cast<double>(n) * k;
  stat[5] = esn / trn;
  stat[0] = stat[5] / trn;
  stat[1] = esn;
  if (mode == 3) {
    stat[4] = esn - val * (trn + trn - 1.0);
    return stat[4];
  }
  stat[4] = stat[5] - esn;
  switch (mode) {
    case 1:
      return 0.0;
    case 2:
      return stat[0];
    default:
      return std::fabs(stat[2] - val);
  }
}

void SEARCH(int32_t n, const double* x, double t, int32_t* l) {
  int32_t lo = 1;
  int32_t hi = n - 1;
  int32_t cur = std::clamp(*l, lo, hi);
  // Increasing abscissae are the common case: try the hint and the interval after it first.
  if (x[cur - 1] <= t) {
    if (cur == hi || t < x[cur]) {
      *l = cur;
      return;
    }
    if (cur + 1 == hi || t < x[cur + 1]) {
      *l = cur + 1;
      return;
    }
    lo = cur + 1;
  } else {
    hi = cur - 1;
  }
  // Bisection for the largest L in lo .. hi with X(L) <= T (or lo when none is).
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (x[mid - 1] <= t) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  *l = lo;
}

}  // namespace gcv
