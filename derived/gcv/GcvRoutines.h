#pragma once
// The inner routines of the GCV spline package: the band matrices of the natural spline of degree
// 2M-1 with knots at the abscissae, their decomposition and solution, the trace that gives the
// residual degrees of freedom, and the interval search. GcvSpline and SPLDER are the entries the
// data functions call; these are exposed for the package's own tests.
//
// The spline is written in a basis of N natural splines phi_1 .. phi_N. phi_j is a divided
// difference of the truncated power of degree 2M-1 over the knots j-M .. j+M, clipped to 1 .. N:
// an ordinary B-spline (scaled to sum to one) away from the ends, and near each end a function
// that is a polynomial of degree below M outside the data, as a natural spline must be, left as
// the plain divided difference. So
//   B(i, j)  = phi_j(x_i)                                (2M-1 diagonals), and
//   WE(i, j) = (-1)^M jump of phi_j^(2M-1) at x_i / WX(i) (2M+1 diagonals),
// and the spline minimising sum WX(i) (y_i - s(x_i))^2 + p integral (s^(M))^2 has the
// coefficients c that solve (B + p WE) c = y.
//
// Band matrices are stored column by column as N rows by 2H+1 diagonals: element (i, j), with
// |j - i| <= H, lies at index (j - i + H) * N + (i - 1). Indices below are 1-based.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gcv {

// Index of band element (i, j) of an N-row band matrix with H diagonals each side.
inline std::ptrdiff_t band_index(int32_t n, int32_t h, int32_t i, int32_t j) {
  return static_cast<std::ptrdiff_t>(j - i + h) * n + (i - 1);
}

// Fills B (N rows, 2M-1 diagonals) with the basis at the knots and returns its L1 norm per row:
// the sum of the absolute band elements divided by N (1 for M = 1, where B is the identity).
double BASIS(int32_t m, int32_t n, const double* x, double* b);

// Fills WE (N rows, 2M+1 diagonals) with the weighted jumps of the basis and returns the
// corresponding norm of WE.
double PREP(int32_t m, int32_t n, const double* x, const double* wx, double* we);

// One fit for the smoothing parameter p: forms A = B + p WE, decomposes it, solves it for each of
// the K data sets into C (refining each solution once against B + p WE with the residual summed
// in extended precision), writes the six statistics to stat[0..5] and returns the criterion of
// the mode |MD| (0 for 1, the GCV value for 2, the estimated true MSE for 3, the distance of the
// residual degrees of freedom to VAL for 4).
double SPLC(int32_t m, int32_t n, int32_t k, const double* y, int32_t ny, const double* wx,
            const double* wy, int32_t mode, double val, double p, double el, double* c, int32_t nc,
            double* stat, double* a, const double* b, const double* we);
// Scratch space of SPLC, kept by a caller that fits many times so that no fit allocates.
struct SplcWork {
  std::vector<double> correction;
};
double SPLC(int32_t m, int32_t n, int32_t k, const double* y, int32_t ny, const double* wx,
            const double* wy, int32_t mode, double val, double p, double el, double* c, int32_t nc,
            double* stat, double* a, const double* b, const double* we, SplcWork& work);

// Decomposes the band matrix E (N rows, 2M+1 diagonals) in place into L U without pivoting: the
// multipliers of the unit lower factor below the diagonal, U on and above it.
void BANDET(double* e, int32_t m, int32_t n);

// Solves E c = y with E decomposed by BANDET. y and c may be the same array.
void BANSOL(const double* e, int32_t m, int32_t n, const double* y, double* c);

// Returns the trace of WE E^-1 with E decomposed by BANDET (WE with 2M+1 diagonals). Only the
// elements of the inverse inside the band are formed, so the cost is linear in N.
double TRINV(const double* we, const double* e, int32_t m, int32_t n);

// Finds L with X(L) <= T < X(L+1), 1 <= L <= N-1, starting from the hint in *l (any value);
// T below X(1) gives 1, T at or above X(N) gives N-1. Needs N >= 2.
void SEARCH(int32_t n, const double* x, double t, int32_t* l);

namespace detail {

// Value at t of the (2M-1-deg)-th derivative of phi_j, divided by its constant factor (the
// scale of phi_j, the sign and (2M-1)!/deg!), evaluating the polynomial piece that follows knot
// `pos` (0 before the first knot, N after the last). q holds at least 2M reals.
double basis_piece(int32_t m, int32_t n, const double* x, int32_t j, int32_t deg, int32_t pos,
                   double t, double* q);

// The scale of phi_j and the sign its derivatives of odd order carry (-1 for the functions
// built from (x - t)_+, +1 for those of the right end built from (t - x)_+).
double basis_scale(int32_t m, int32_t n, const double* x, int32_t j);
bool basis_is_right_end(int32_t m, int32_t n, int32_t j);

}  // namespace detail
}  // namespace gcv
