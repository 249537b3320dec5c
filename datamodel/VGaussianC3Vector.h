#pragma once
// The estimate of a 3-D point: its mean, its 3x3 covariance and the observations it was pooled
// from. The covariance is held in the rotation rows of a transform; its fourth row is no part of
// the estimate and stays zero in every value the system builds. The base of the vector Gaussian
// value (VVectorGaussian).
//
// Fusing (Combine) pools the observations of both estimates and recomputes mean and covariance
// from them, each covariance entry as its sum over n (not n - 1), with its sign: quantities
// that move against each other have a negative covariance. An estimate of one observation whose
// covariance determinant exceeds 1e10 counts as unknown and takes the other over. Scaling,
// Transform and assignments of mean and covariance leave the observations as they were;
// ResetSamples starts the pool again from the current mean.

#include <vector>

#include "datamodel/VGaussianScalar.h"
#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"

class VGaussianC3Vector {
 public:
  // Mean (0,0,0); covariance 1e20 on the diagonal, 0 elsewhere (fourth row included); one
  // observation (0,0,0).
  VGaussianC3Vector();
  // One observation, the mean.
  VGaussianC3Vector(const C3Vector& mean, const C3Matrix& covariance);

  // Mean and covariance; the observations stay.
  void Init(const C3Vector& mean, const C3Matrix& covariance);
  const C3Vector& GetMean() const { return mean_; }
  const C3Matrix& GetCovariance() const { return covariance_; }
  void SetMean(const C3Vector& mean) { mean_ = mean; }
  void SetCovariance(const C3Matrix& covariance) { covariance_ = covariance; }
  // One row per pooled observation.
  const std::vector<C3Vector>& GetSamples() const { return samples_; }
  // A covariance of `variance` on the diagonal and 0 elsewhere.
  static C3Matrix DiagonalCovariance(double variance);

  // The mean times the factor and the nine covariance entries times its square.
  VGaussianC3Vector& operator*=(double factor);
  // As *= with the reciprocal; a zero factor gives infinities, as the division does.
  VGaussianC3Vector& operator/=(double factor);

  // The estimate along the direction: mean d.m, variance the sum over i of
  // d[i] * (sum over j of d[j] * C[j][i] + t[i]), t the covariance's fourth row (zero, so the
  // variance is d'Cd); one observation, that mean.
  VGaussianScalar<double> Project(const C3Vector& direction) const;
  // Moves the estimate by the rigid transform: the mean through the whole transform, the
  // covariance to R'CR with R the transform's 3x3 part (a rotation scaled by s scales it by s
  // squared). The covariance's fourth row and the observations stay.
  void Transform(const C3Matrix& transform);

  void ResetSamples();
  // Pools the other's observations into this estimate (see above).
  void Combine(const VGaussianC3Vector& other);

 protected:
  C3Vector mean_;
  C3Matrix covariance_;
  std::vector<C3Vector> samples_;
};
