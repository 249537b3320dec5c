#include "derived/gcv/GcvRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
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

namespace {

// The triangle of divided differences that forms phi_j of degree `deg` at a point: its window of
// knots, the window its first level already spans and the degree of its single-knot terms.
struct BasisTriangle {
  BasisTriangle(int32_t m, int32_t n, int32_t j, int32_t deg)
      : a(first_knot(m, j)), right(detail::basis_is_right_end(m, n, j)) {
    const int32_t r = last_knot(m, n, j) - a;
    s0 = std::max(0, r - deg);  // window already spanned at degree 0
    levels = r - s0;
    q0 = deg - levels;  // degree of the single-knot terms (0 when s0 > 0)
  }

  // The first level's value l at t = the point, which lies between the knots pos and pos + 1.
  double Start(const double* x, int32_t l, int32_t pos, double t) const {
    const int32_t c = a + l;
    if (s0 == 0) {
      const bool live = right ? (c <= pos) : (c > pos);
      if (!live) return 0.0;
      const double d = right ? t - x[c - 1] : x[c - 1] - t;
      double v = 1.0;
      for (int32_t e = 0; e < q0; ++e) v *= d;
      return v;
    }
    // The step falls inside the window of at most one level's function.
    if (pos < c || pos >= c + s0) return 0.0;
    const double dd = step_difference(x, c, c + s0, pos);
    // The right-end functions are (-1)^r times divided differences of (t - x)_+, and the step
    // (t - x)_+^0 is one minus the step of the left-end functions.
    return (right && s0 % 2 == 0) ? -dd : dd;
  }

  int32_t a;
  bool right;
  int32_t s0 = 0;
  int32_t levels = 0;
  int32_t q0 = 0;
};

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
  const BasisTriangle triangle(m, n, j, deg);
  const int32_t a = triangle.a;
  const int32_t s0 = triangle.s0;
  const int32_t levels = triangle.levels;
  for (int32_t l = 0; l <= levels; ++l) q[l] = triangle.Start(x, l, pos, t);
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

namespace {

// basis_piece of phi_j at the knots first .. last (each t = X(pos) for pos = first .. last), all
// at once: each value is formed by the same operations as basis_piece forms it, but the levels
// of the triangle run over all the knots side by side, so that the divisions of one knot do not
// wait on those of another. q holds (last - first + 1) x 2M reals.
void basis_pieces_at_knots(int32_t m, int32_t n, const double* x, int32_t j, int32_t deg,
                           int32_t first, int32_t last, double* q, double* out) {
  const BasisTriangle triangle(m, n, j, deg);
  const int32_t a = triangle.a;
  const int32_t s0 = triangle.s0;
  const int32_t levels = triangle.levels;
  const int32_t count = last - first + 1;
  const std::ptrdiff_t stride = 2 * static_cast<std::ptrdiff_t>(m);
  for (int32_t e = 0; e < count; ++e) {
    const int32_t pos = first + e;
    double* qe = q + e * stride;
    for (int32_t l = 0; l <= levels; ++l) qe[l] = triangle.Start(x, l, pos, x[pos - 1]);
  }
  for (int32_t s = 1; s <= levels; ++s) {
    for (int32_t l = 0; l <= levels - s; ++l) {
      const double xhi = x[a + l + s0 + s - 1];
      const double xlo = x[a + l - 1];
      const double span = xhi - xlo;
      for (int32_t e = 0; e < count; ++e) {
        const double t = x[first + e - 1];
        double* qe = q + e * stride;
        // At a knot most of the triangle is zero, and a zero over a positive span is that same
        // zero: the division, the bound on the whole, is left out there.
        const double numerator = (xhi - t) * qe[l + 1] + (t - xlo) * qe[l];
        qe[l] = (numerator == 0.0 && span > 0.0) ? numerator : numerator / span;
      }
    }
  }
  for (int32_t e = 0; e < count; ++e) out[e] = q[e * stride];
}

}  // namespace

double BASIS(int32_t m, int32_t n, const double* x, double* b) {
  const int32_t h = m - 1;
  const auto width = static_cast<size_t>(2 * h + 1);
  std::vector<double> q(width * static_cast<size_t>(2 * m));
  std::vector<double> values(width);
  double sum = 0.0;
  std::fill(b, b + static_cast<std::ptrdiff_t>(n) * (2 * h + 1), 0.0);
  for (int32_t j = 1; j <= n; ++j) {
    const double scale = detail::basis_scale(m, n, x, j);
    const int32_t first = std::max(1, j - h);
    const int32_t last = std::min(n, j + h);
    basis_pieces_at_knots(m, n, x, j, 2 * m - 1, first, last, q.data(), values.data());
    for (int32_t i = first; i <= last; ++i) {
      const double v = scale * values[static_cast<size_t>(i - first)];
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
    // The products of the window's knots for every knot first, so that their chains of
    // multiplications and divisions overlap; then the sum, in the knots' order.
    for (int32_t i = a; i <= b; ++i) {
      double w = 1.0;
      for (int32_t l = a; l <= b; ++l) {
        if (l != i) w *= x[i - 1] - x[l - 1];
      }
      we[band_index(n, h, i, j)] = factor / w / wx[i - 1];
    }
    for (int32_t i = a; i <= b; ++i) sum += std::fabs(we[band_index(n, h, i, j)]);
  }
  return sum / n;
}

namespace {

// The band kernels below are written once for a half order known when compiling (M = 1 to 4,
// the orders the data functions use, whose inner loops then unroll) and once for any other
// (M = 0, the order given at run time). Every element is computed by the same operations in the
// same order as the plain loops over band_index would compute it, so the results do not depend
// on which of them runs. Rows far enough from both ends take loops of fixed length; the rows near
// the ends take the general ones.

// Element (i + s, i + t) of a band matrix as seen from its element (i, i): one step along a row
// is n elements, one step down a column is 1 - n.
inline std::ptrdiff_t offset(std::ptrdiff_t n, int32_t s, int32_t t) {
  return static_cast<std::ptrdiff_t>(t - s) * n + s;
}

// Row i of the decomposition of E (N rows, 2M+1 diagonals) in place: the multipliers of column
// i and the updates of the rows below it. Rows 1 .. i-1 are done.
template <int M>
inline void decompose_row(double* e, int32_t m_run, int32_t n, int32_t i) {
  const int32_t m = M > 0 ? M : m_run;
  const std::ptrdiff_t nn = n;
  double* ei = e + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // element (i, i)
  const double pivot = ei[0];
  const int32_t reach = std::min(n - i, m);  // rows and columns after i inside the band
  auto rows_below = [&](const int32_t count) {
#pragma GCC unroll 8
    for (int32_t s = 1; s <= count; ++s) {
      const double f = ei[offset(nn, s, 0)] / pivot;
      ei[offset(nn, s, 0)] = f;
      if (f == 0.0) continue;
#pragma GCC unroll 8
      for (int32_t t = 1; t <= count; ++t) ei[offset(nn, s, t)] -= f * ei[offset(nn, 0, t)];
    }
  };
  if (M > 0 && reach == m) {
    rows_below(M);
  } else {
    rows_below(reach);
  }
}

// Row i of L x = y, x written over c (which may be y); rows 1 .. i-1 are done. Needs the
// multipliers of row i, which the decomposition's rows 1 .. i-1 have settled.
template <int M>
inline void forward_row(const double* e, int32_t m_run, int32_t n, const double* y, double* c,
                        int32_t i) {
  const int32_t m = M > 0 ? M : m_run;
  const std::ptrdiff_t nn = n;
  const double* ei = e + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // element (i, i)
  double v = y[i - 1];
  if (i > m) {
#pragma GCC unroll 8
    for (int32_t s = m; s >= 1; --s) v -= ei[offset(nn, 0, -s)] * c[i - s - 1];
  } else {
    for (int32_t s = i - 1; s >= 1; --s) v -= ei[offset(nn, 0, -s)] * c[i - s - 1];
  }
  c[i - 1] = v;
}

// Row i of U c = x in place; rows i+1 .. N are done.
template <int M>
inline void backward_row(const double* e, int32_t m_run, int32_t n, double* c, int32_t i) {
  const int32_t m = M > 0 ? M : m_run;
  const std::ptrdiff_t nn = n;
  const double* ei = e + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // element (i, i)
  double v = c[i - 1];
  if (i + m <= n) {
#pragma GCC unroll 8
    for (int32_t t = 1; t <= m; ++t) v -= ei[offset(nn, 0, t)] * c[i + t - 1];
  } else {
    for (int32_t t = 1; t <= n - i; ++t) v -= ei[offset(nn, 0, t)] * c[i + t - 1];
  }
  c[i - 1] = v / ei[0];
}

template <int M>
void decompose(double* e, int32_t m, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) decompose_row<M>(e, m, n, i);
}

template <int M>
void solve(const double* e, int32_t m, int32_t n, const double* y, double* c) {
  for (int32_t i = 1; i <= n; ++i) forward_row<M>(e, m, n, y, c, i);
  for (int32_t i = n; i >= 1; --i) backward_row<M>(e, m, n, c, i);
}

// The trace of WE E^-1, a row of the inverse Z at a time from the last: rows i .. i+M of Z inside
// the band are kept, row i + r in zrow[r] with its element (i + r, j) at [j - (i + r) + M].
// Moving to row i - 1 turns the rows over, the oldest becoming the newest.
template <int M>
class InverseTrace {
 public:
  InverseTrace(const double* we, const double* e, int32_t m_run, int32_t n)
      : we_(we), e_(e), m_(M > 0 ? M : m_run), n_(n) {
    const int32_t w = 2 * m_ + 1;
    double* ring = fixed_ring_.data();
    zrow_ = fixed_rows_.data();
    if (M == 0) {
      run_ring_.assign(static_cast<size_t>(m_ + 1) * static_cast<size_t>(w), 0.0);
      run_rows_.resize(static_cast<size_t>(m_ + 1));
      run_ratio_.resize(static_cast<size_t>(m_ + 1));
      ring = run_ring_.data();
      zrow_ = run_rows_.data();
      ratio_ = run_ratio_.data();
    }
    for (int32_t r = 0; r <= m_; ++r) zrow_[r] = ring + static_cast<std::ptrdiff_t>(r) * w;
  }

  // Row i, after rows N .. i+1; adds its share to trace (a local of the caller's, so that it
  // stays in a register).
  void row(int32_t i, double& trace) {
    const int32_t m = M > 0 ? M : m_;
    const int32_t up = std::min(n_ - i, m);   // columns after i inside the band
    const int32_t down = std::min(i - 1, m);  // columns before i inside the band
    if (M > 0 && up == m && down == m) {
      band_row<true>(i, trace, up, down);
    } else {
      band_row<false>(i, trace, up, down);
    }
  }

 private:
  // Row i with `up` columns after it and `down` before it inside the band; kFull: both are M,
  // and every loop has a length known when compiling.
  template <bool kFull>
  void band_row(int32_t i, double& trace, int32_t up_run, int32_t down_run) {
    const int32_t m = M > 0 ? M : m_;
    const int32_t up = kFull ? M : up_run;
    const int32_t down = kFull ? M : down_run;
    const int32_t n = n_;
    const std::ptrdiff_t nn = n;
    // Row i takes the place of row i + M + 1, which is no longer needed.
    double* const newest = zrow_[m];
    for (int32_t r = m; r >= 1; --r) zrow_[r] = zrow_[r - 1];
    zrow_[0] = newest;
    double* const zi = newest + m;  // element (i, j) at zi[j - i]
    double* const* zrow = zrow_;
    // e(i, i + t) / d for t = 1 .. M, in a local array when the order is fixed.
    std::array<double, static_cast<size_t>(kFixedRows)> fixed_ratio;
    double* const ratio = M > 0 ? fixed_ratio.data() : ratio_;

    const double* ei = e_ + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // element (i, i)
    const double d = ei[0];
#pragma GCC unroll 8
    for (int32_t t = 1; t <= up; ++t) ratio[t] = ei[offset(nn, 0, t)] / d;
      // Z = D^-1 L^-1 + (I - V) Z on and above the diagonal.
#pragma GCC unroll 8
    for (int32_t j = up; j >= 0; --j) {
      double v = (j == 0) ? 1.0 / d : 0.0;
#pragma GCC unroll 8
      for (int32_t t = 1; t <= up; ++t) v -= ratio[t] * zrow[t][m + j - t];
      zi[j] = v;
    }
    // Z = Z (I - L) below it: element (i, i - s) from the elements (i, k), k = i - s + 1 ..
    // i - s + M, times e(k, i - s).
#pragma GCC unroll 8
    for (int32_t s = 1; s <= down; ++s) {
      double v = 0.0;
      const double* column = ei + offset(nn, -s, -s);  // element (i - s, i - s)
      const int32_t kmax = kFull ? M : std::min(n - (i - s), m);
#pragma GCC unroll 8
      for (int32_t u = 1; u <= kmax; ++u) v -= zi[u - s] * column[offset(nn, u, 0)];
      zi[-s] = v;
    }
    // trace(WE Z) gains sum WE(j, i) Z(i, j) over the band of row i, from its first column.
    const double* wei = we_ + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // WE(i, i)
#pragma GCC unroll 16
    for (int32_t t = -down; t <= up; ++t) trace += wei[offset(nn, t, 0)] * zi[t];
  }

  static constexpr int32_t kFixedRows = M > 0 ? M + 1 : 1;
  static constexpr int32_t kFixedWidth = M > 0 ? 2 * M + 1 : 1;

  const double* we_;
  const double* e_;
  int32_t m_;
  int32_t n_;
  double** zrow_ = nullptr;
  double* ratio_ = nullptr;
  std::array<double, static_cast<size_t>(kFixedRows) * kFixedWidth> fixed_ring_{};
  std::array<double*, kFixedRows> fixed_rows_{};
  std::vector<double> run_ring_;
  std::vector<double*> run_rows_;
  std::vector<double> run_ratio_;
};

template <int M>
double trace_of_inverse(const double* we, const double* e, int32_t m, int32_t n) {
  InverseTrace<M> rows(we, e, m, n);
  double trace = 0.0;
  for (int32_t i = n; i >= 1; --i) rows.row(i, trace);
  return trace;
}

template <typename Call>
auto by_order(int32_t m, Call&& call) {
  switch (m) {
    case 1:
      return call(std::integral_constant<int, 1>{});
    case 2:
      return call(std::integral_constant<int, 2>{});
    case 3:
      return call(std::integral_constant<int, 3>{});
    case 4:
      return call(std::integral_constant<int, 4>{});
    default:
      return call(std::integral_constant<int, 0>{});
  }
}

}  // namespace

void BANDET(double* e, int32_t m, int32_t n) {
  by_order(m, [&](auto order) { decompose<decltype(order)::value>(e, m, n); });
}

void BANSOL(const double* e, int32_t m, int32_t n, const double* y, double* c) {
  by_order(m, [&](auto order) { solve<decltype(order)::value>(e, m, n, y, c); });
}

double TRINV(const double* we, const double* e, int32_t m, int32_t n) {
  // Rows i .. i+m of the inverse Z inside the band, kept in a ring; row i of Z follows from the
  // rows below it (Z = D^-1 L^-1 + (I - V) Z above the diagonal, Z = Z (I - L) below it, where
  // E = L D V). Each row adds its share of trace(WE Z) = sum WE(j, i) Z(i, j).
  return by_order(
      m, [&](auto order) { return trace_of_inverse<decltype(order)::value>(we, e, m, n); });
}

namespace {

// Row i of the residual y - (B + p WE) c, summed in extended precision from its first column to
// its last.
template <int M>
inline double residual_row(int32_t m_run, int32_t n, long double lp, const double* b,
                           const double* we, const double* y, const double* c, int32_t i) {
  const int32_t m = M > 0 ? M : m_run;
  const int32_t hb = m - 1;
  const std::ptrdiff_t nn = n;
  const double* wei = we + static_cast<std::ptrdiff_t>(m) * nn + (i - 1);  // WE(i, i)
  const double* bi = b + static_cast<std::ptrdiff_t>(hb) * nn + (i - 1);   // B(i, i)
  const double* ci = c + (i - 1);
  long double v = y[i - 1];
  const int32_t down = std::min(i - 1, m);
  const int32_t up = std::min(n - i, m);
  auto term = [&](int32_t t) {
    long double aij = lp * wei[offset(nn, 0, t)];
    if (t >= -hb && t <= hb) aij += bi[offset(nn, 0, t)];
    v -= aij * ci[t];
  };
  if (down == m && up == m) {
#pragma GCC unroll 16
    for (int32_t t = -m; t <= m; ++t) term(t);
  } else {
    for (int32_t t = -down; t <= up; ++t) term(t);
  }
  return static_cast<double>(v);
}

// WX(i) (y_i - (B c)_i)^2 in extended precision, the fit summed from its first column.
template <int M>
inline long double square_row(int32_t m_run, int32_t n, const double* b, const double* wx,
                              const double* y, const double* c, int32_t i) {
  const int32_t m = M > 0 ? M : m_run;
  const int32_t hb = m - 1;
  const std::ptrdiff_t nn = n;
  const double* bi = b + static_cast<std::ptrdiff_t>(hb) * nn + (i - 1);  // B(i, i)
  const double* ci = c + (i - 1);
  long double fit = 0.0L;
  const int32_t down = std::min(i - 1, hb);
  const int32_t up = std::min(n - i, hb);
  if (down == hb && up == hb) {
#pragma GCC unroll 16
    for (int32_t t = -hb; t <= hb; ++t)
      fit += static_cast<long double>(bi[offset(nn, 0, t)]) * ci[t];
  } else {
    for (int32_t t = -down; t <= up; ++t)
      fit += static_cast<long double>(bi[offset(nn, 0, t)]) * ci[t];
  }
  const long double r = y[i - 1] - fit;
  return wx[i - 1] * r * r;
}

// Decomposes A, solves it for each data set with one step of refinement, and returns the sum of
// the sets' weighted squares of residuals, weighted by WY; writes the trace of WE A^-1 to *trace.
// Every pass over the rows computes each row as the plain passes one after another would, but
// rows of passes that do not depend on each other run side by side, so that the chains of
// dependent operations of one pass (the divisions of a back substitution above all) overlap with
// the work of another: the first set's forward substitution runs a row behind the decomposition,
// the trace beside its back substitution, and the correction's forward substitution beside the
// residual.
template <int M>
long double fit_sets(int32_t m_run, int32_t n, int32_t k, const double* y, int32_t ny,
                     const double* wx, const double* wy, double p, double* c, int32_t nc, double* a,
                     const double* b, const double* we, SplcWork& work, double* trace) {
  const int32_t m = M > 0 ? M : m_run;
  const long double lp = p;
  double* const correction = work.correction.data();

  for (int32_t i = 1; i <= n; ++i) {
    forward_row<M>(a, m, n, y, c, i);
    decompose_row<M>(a, m, n, i);
  }
  InverseTrace<M> inverse(we, a, m, n);
  double trace_sum = 0.0;
  long double esn_sum = 0.0L;
  for (int32_t set = 0; set < k; ++set) {
    const double* ys = y + static_cast<std::ptrdiff_t>(set) * ny;
    double* cs = c + static_cast<std::ptrdiff_t>(set) * nc;
    if (set == 0) {
      for (int32_t i = n; i >= 1; --i) {
        backward_row<M>(a, m, n, cs, i);
        inverse.row(i, trace_sum);
      }
    } else {
      for (int32_t i = 1; i <= n; ++i) forward_row<M>(a, m, n, ys, cs, i);
      for (int32_t i = n; i >= 1; --i) backward_row<M>(a, m, n, cs, i);
    }
    for (int32_t i = 1; i <= n; ++i) {
      correction[i - 1] = residual_row<M>(m, n, lp, b, we, ys, cs, i);
      forward_row<M>(a, m, n, correction, correction, i);
    }
    for (int32_t i = n; i >= 1; --i) {
      backward_row<M>(a, m, n, correction, i);
      cs[i - 1] += correction[i - 1];
    }
    long double sum = 0.0L;
    for (int32_t i = 1; i <= n; ++i) sum += square_row<M>(m, n, b, wx, ys, cs, i);
    esn_sum += wy[set] * sum;
  }
  *trace = trace_sum;
  return esn_sum;
}

}  // namespace

double SPLC(int32_t m, int32_t n, int32_t k, const double* y, int32_t ny, const double* wx,
            const double* wy, int32_t mode, double val, double p, double el, double* c, int32_t nc,
            double* stat, double* a, const double* b, const double* we) {
  SplcWork work;
  return SPLC(m, n, k, y, ny, wx, wy, mode, val, p, el, c, nc, stat, a, b, we, work);
}

double SPLC(int32_t m, int32_t n, int32_t k, const double* y, int32_t ny, const double* wx,
            const double* wy, int32_t mode, double val, double p, double el, double* c, int32_t nc,
            double* stat, double* a, const double* b, const double* we, SplcWork& work) {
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
  const std::ptrdiff_t nn = n;
  // Diagonal d of A = B + p WE is p times diagonal d of WE, plus diagonal d - 1 of B for the
  // diagonals B has.
  for (int32_t d = 0; d < w; ++d) {
    const double* wed = we + d * nn;
    double* ad = a + d * nn;
    if (d >= 1 && d <= 2 * hb + 1) {
      const double* bd = b + (d - 1) * nn;
      for (std::ptrdiff_t i = 0; i < nn; ++i) ad[i] = p * wed[i] + bd[i];
    } else {
      for (std::ptrdiff_t i = 0; i < nn; ++i) ad[i] = p * wed[i];
    }
  }
  if (work.correction.size() < static_cast<size_t>(n))
    work.correction.resize(static_cast<size_t>(n));

  // Near the end of the search the criterion is compared between smoothing parameters a
  // millionth apart, where it differs by some 1e-14 of its value. Rounding the elements of
  // B + p WE alone moves the solution, and with it the residual, by about 1e-12 of the criterion,
  // so the last steps would follow rounding rather than the data. One step of refinement against
  // the unrounded matrix, with the residuals summed in extended precision, brings the error down
  // to about 1e-14.
  double trace = 0.0;
  const long double esn_sum = by_order(m, [&](auto order) {
    return fit_sets<decltype(order)::value>(m, n, k, y, ny, wx, wy, p, c, nc, a, b, we, work,
                                            &trace);
  });
  double esn = static_cast<double>(esn_sum);

  stat[2] = p * trace;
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
