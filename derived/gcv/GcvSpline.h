#pragma once
// The GCV spline package: generalised cross-validatory spline smoothing and differentiation.
// GCVSPL fits a natural spline of degree 2M-1 with knots at the abscissae, its smoothing parameter
// given or chosen by a criterion; SPLDER evaluates a derivative of the fit. The data functions
// that differentiate and filter curves (the "DD" and "DW" kinds and the muscle velocity and force
// functions) tabulate their results from these two calls.
//
// Arguments are passed by reference as in the package's Fortran interface: integers as
// pointers to 32-bit integers, reals as pointers to doubles, arrays as pointers to their first
// element, two-dimensional arrays column by column. Indices in the comments are 1-based.
//
// Thread: the caller's; one GcvSpline object must not be used by two threads at once.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gcv {

// Length of GCVSPL's work array for N points of half order M: N + 6 (N M + 1).
int64_t gcvspl_work_size(int32_t n, int32_t m);

// One call site of GCVSPL. It keeps what a later call with a negative mode reuses: 2M and N-1 of
// the last call with a positive mode and the ratio EL of the norms of the design matrices.
class GcvSpline {
 public:
  // Fits the spline coefficients.
  //   X (N)      abscissae, strictly increasing
  //   Y (NY, K)  K data sets of N values, column j starting at element (j-1) NY + 1
  //   NY         column length of Y, at least N
  //   WX (N)     positive weights of the abscissae; WY (K) positive weights of the data sets
  //   M          half order: the spline has degree 2M-1 (1 linear, 2 cubic, 3 quintic)
  //   N          number of points, at least 2M; K the number of data sets
  //   MD         mode: |MD| = 1 the smoothing parameter p is VAL (VAL >= 0);
  //              |MD| = 2 p minimises the generalised cross-validation function;
  //              |MD| = 3 p minimises the estimated true mean squared error, VAL being the known
  //                       variance of the data (VAL >= 0);
  //              |MD| = 4 the residual degrees of freedom come nearest to VAL (0 <= VAL <= N-M).
  //              MD > 0 builds the design matrices; MD < 0 reuses them from the previous call on
  //              this object with the same WK (X, WX, M and N unchanged); MD < -1 also starts
  //              the search from the previous p in WK(4).
  //   C (NC, K)  output coefficients; NC their column length, at least N
  //   WK         work array of gcvspl_work_size(N, M) reals. After a fit WK(1) .. WK(6) hold the
  //              GCV value, the mean squared residual, the residual degrees of freedom, the
  //              smoothing parameter used (0 when interpolating), the estimated true mean
  //              squared error and the estimated variance of the data.
  //   IER        0 success; 1 M <= 0, N < 2M, K < 1, NY < N or NC < N; 2 abscissae not strictly
  //              increasing or a weight not positive; 3 a wrong mode or mode value, or (MD < 0)
  //              no fit with a positive mode before, or M or N changed since it. On an error
  //              nothing is computed and C and WK are left as they were.
  void GCVSPL(const double* X, const double* Y, const int32_t* NY, const double* WX,
              const double* WY, const int32_t* M, const int32_t* N, const int32_t* K,
              const int32_t* MD, const double* VAL, double* C, const int32_t* NC, double* WK,
              int32_t* IER);

 private:
  int64_t saved_m2_ = 0;
  int64_t saved_nm1_ = 0;
  double el_ = 0.0;
  bool design_ready_ = false;
};

// The IDER-th derivative (0 the value) at T of the spline with coefficients C (N) on the
// abscissae X (N) of half order M. L is an interval hint kept between calls (any value may be
// passed first); Q is a work array of at least 2M reals. IDER >= 2M (or negative) gives 0;
// fewer than 2M points give NaN. Between and at the knots the value is that of the polynomial
// piece on [X(L), X(L+1)) (the last piece at X(N)); outside the data the spline continues as the
// polynomial of degree below M that a natural spline is there.
double SPLDER(const int32_t* IDER, const int32_t* M, const int32_t* N, const double* T,
              const double* X, const double* C, int32_t* L, double* Q);

// A fitted spline written out once as its polynomial pieces, for evaluating it at many points:
// for each piece at least 2M intervals from both ends, the Taylor coefficients at its left knot,
// evaluated by Horner's rule; there Evaluate answers as SPLDER does within a few units in the last
// place. The pieces nearer the ends and beyond the data are evaluated as SPLDER evaluates them.
//
// Thread: the caller's; a prepared object may be read by several threads at once.
class SplinePieces {
 public:
  // Writes out the spline of half order M with coefficients C (N) on the abscissae X (N),
  // copying what it needs. False, and every evaluation not a number, when M <= 0 or N < 2M.
  bool Prepare(int32_t m, int32_t n, const double* x, const double* c);
  // The IDER-th derivative at T, with the interval hint L as SPLDER takes it; IDER >= 2M (or
  // negative) gives 0. Inline for the common case of tables: T in the hint's interval or the
  // next, away from the ends.
  double Evaluate(int32_t ider, double t, int32_t* l) const {
    const int32_t pos = *l;
    if (pos >= order_ && pos + 1 + order_ <= n_ && ider >= 0 && ider < order_) {
      const double* x = x_.data();
      if (x[pos - 1] <= t) {
        if (t < x[pos]) return Horner(ider, pos, t - x[pos - 1]);
        if (t < x[pos + 1]) {
          *l = pos + 1;
          return Horner(ider, pos + 1, t - x[pos]);
        }
      }
    }
    return EvaluateSlowly(ider, t, l);
  }

 private:
  // Horner's rule on the coefficients of piece `pos` at u = T - X(pos).
  double Horner(int32_t ider, int32_t pos, double u) const {
    const auto order = static_cast<size_t>(order_);
    const double* a = taylor_.data() + static_cast<size_t>(pos) * order;
    const double* f = falling_.data() + static_cast<size_t>(ider) * order;
    double sum = a[order_ - 1] * f[order_ - 1];
    for (int32_t j = order_ - 2; j >= ider; --j) sum = sum * u + a[j] * f[j];
    return sum;
  }
  // Every other case: the search, the pieces near the ends and beyond the data, no preparation.
  double EvaluateSlowly(int32_t ider, double t, int32_t* l) const;

  int32_t order_ = 0;  // 2M, 0 when nothing is prepared
  int32_t n_ = 0;
  std::vector<double> x_;
  std::vector<double> c_;
  // Piece after piece (N + 1 of them; those near the ends unused), 2M coefficients each, the
  // constant term first.
  std::vector<double> taylor_;
  // Row d: the factor j! / (j - d)! that derivative d gives the coefficient of degree j.
  std::vector<double> falling_;
};

}  // namespace gcv
