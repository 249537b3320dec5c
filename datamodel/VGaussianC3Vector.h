#pragma once
// The estimate of a 3-D point: its mean and its 3x3 covariance. The covariance is held in the
// rotation rows of a transform; its fourth row is no part of the estimate. The base of the
// vector Gaussian value.

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"

class VGaussianC3Vector {
 public:
  // Mean (0,0,0); covariance 1e20 on the diagonal, 0 elsewhere (fourth row included).
  VGaussianC3Vector();
  VGaussianC3Vector(const C3Vector& mean, const C3Matrix& covariance);

  void Init(const C3Vector& mean, const C3Matrix& covariance);
  const C3Vector& GetMean() const { return mean_; }
  const C3Matrix& GetCovariance() const { return covariance_; }
  void SetMean(const C3Vector& mean) { mean_ = mean; }
  void SetCovariance(const C3Matrix& covariance) { covariance_ = covariance; }
  // A covariance of `variance` on the diagonal and 0 elsewhere.
  static C3Matrix DiagonalCovariance(double variance);

 protected:
  C3Vector mean_;
  C3Matrix covariance_;
};
