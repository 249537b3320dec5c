/*
 * Transposes a row-major 3x3 matrix into LAPACK's column-major layout, decomposes it and stores
 * the factors row-major. The singular values must be in place before the tolerance is settled, as
 * a relative one scales the first of them.
 */
#include "foundation/tnl/tnl_svd_fixed.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "foundation/tnl/tnl_exception.h"
#include "foundation/tnl/tnl_lapack.h"

namespace {

constexpr int kIllegalMatrixArgument = -5;  // LAPACK's way of naming its fifth argument, a

void report_failure(int info, const tnl_svd_fixed::matrix& M) {
  std::cerr << __FILE__ << ": suspicious return value (" << info << ") from SVDC\n"
            << __FILE__ << ": M is " << 3 << "x" << 3 << std::endl;
  std::cerr << "M = [ ...\n";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      char text[32];
      std::snprintf(text, sizeof text, " %23.15e", M[static_cast<size_t>(r * 3 + c)]);
      std::cerr << text;
    }
    std::cerr << (r == 2 ? " ]\n" : "\n");
  }
  std::cerr.flush();
}

}  // namespace

tnl_svd_fixed::tnl_svd_fixed(const matrix& M, bool want_u, bool want_v, double zero_out_tol) {
  unused_ = -1;
  double a[9];  // column-major for LAPACK
  bool finite = true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double x = M[static_cast<size_t>(r * 3 + c)];
      finite = finite && std::isfinite(x);
      a[c * 3 + r] = x;
    }
  }

  double s[3] = {};
  double u[9] = {};
  double vt[9] = {};
  double work[15] = {};
  // Stays in place when a non-finite entry skips the LAPACK call, so that case takes the ordinary
  // failure path.
  int info = kIllegalMatrixArgument;
  if (finite) {
    // Fifteen is the least workspace for 3x3: max(3*3+3, 5*3). An unwanted factor still needs a
    // leading dimension of at least 1.
    tnl_dgesvd(want_u ? 'S' : 'N', want_v ? 'S' : 'N', 3, 3, a, 3, s, u, want_u ? 3 : 1, vt,
               want_v ? 3 : 1, work, 15, &info);
  }
  valid_ = info == 0;
  if (!valid_) report_failure(info, M);

  if (want_u) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) u_[static_cast<size_t>(r * 3 + c)] = u[c * 3 + r];
  }
  if (want_v) {
    // V is the transpose of VT; VT arrives column-major, so V row-major reads it as stored.
    for (int i = 0; i < 9; ++i) v_[static_cast<size_t>(i)] = vt[i];
  }
  for (int i = 0; i < 3; ++i) w_[static_cast<size_t>(i)] = std::fabs(s[i]);

  double tol = zero_out_tol;
  if (tol < 0) {
    if (!valid_) throw tnl_exception();
    // With W = (8, 4, 1) and -0.5, tol becomes 4, leaving (8, 0, 0) and rank 1.
    tol = -tol * w_[0];
  }
  last_tol_ = tol;
  rank_ = 3;
  for (double& w : w_) {
    // Inclusive, so a tolerance of 0 still drops exact zeros from the rank.
    if (std::fabs(w) <= tol) {
      w = 0;
      --rank_;
    }
  }
}
