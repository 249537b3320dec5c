#include "datamodel/VGaussianC3Vector.h"

#include "datamodel/VType.h"

VGaussianC3Vector::VGaussianC3Vector() : covariance_(DiagonalCovariance(VType::kUnknownVariance)) {}

VGaussianC3Vector::VGaussianC3Vector(const C3Vector& mean, const C3Matrix& covariance)
    : mean_(mean), covariance_(covariance) {}

void VGaussianC3Vector::Init(const C3Vector& mean, const C3Matrix& covariance) {
  mean_ = mean;
  covariance_ = covariance;
}

C3Matrix VGaussianC3Vector::DiagonalCovariance(double variance) {
  C3Matrix covariance;
  covariance.SetZero();
  for (int i = 0; i < 3; ++i) covariance[i][i] = variance;
  return covariance;
}
