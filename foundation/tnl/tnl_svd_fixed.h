#pragma once
// Singular value decomposition of a 3x3 matrix through LAPACK: M = U * diag(W) * V^T, singular
// values in decreasing order, U and V orthogonal with the singular vectors as columns. Small
// singular values are zeroed at construction and the rank counts the rest.
//
// A failed decomposition is no exception: it is reported on the standard error and leaves
// valid() false; users test the flag. A matrix holding NaN or infinity counts as failed (LAPACK
// would not return on it).

#include <array>
#include <cstddef>

class tnl_svd_fixed {
 public:
  using matrix = std::array<double, 9>;  // row-major 3x3
  using vector = std::array<double, 3>;

  // U and V are computed only when asked for (and stay zero otherwise). A tolerance of 0 or more
  // is absolute; a negative one is relative to the largest singular value (-0.5 zeroes values of
  // at most half of it) and throws tnl_exception when the decomposition failed.
  explicit tnl_svd_fixed(const matrix& M, bool want_u = true, bool want_v = true,
                         double zero_out_tol = 0.0);

  const vector& W() const { return w_; }
  double W(int i) const { return w_[static_cast<std::size_t>(i)]; }
  const matrix& U() const { return u_; }
  const matrix& V() const { return v_; }
  int rank() const { return rank_; }
  double last_tolerance() const { return last_tol_; }
  bool valid() const { return valid_; }

 private:
  vector w_{};
  matrix u_{};
  double unused_ = -1;
  matrix v_{};
  int rank_ = 0;
  double last_tol_ = 0;
  bool valid_ = false;
};
