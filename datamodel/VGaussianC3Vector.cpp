/*
 * Keeps a 3-D estimate as mean, covariance and a pool of observations, and moves, scales, projects
 * or fuses it. Scaling and Transform change only mean and covariance, while Combine recomputes
 * both from the pool. A caller that wants a moved or scaled mean to count in a later fusion
 * therefore has to call ResetSamples first.
 */
#include "datamodel/VGaussianC3Vector.h"

#include <cmath>

#include "datamodel/VType.h"

VGaussianC3Vector::VGaussianC3Vector()
    : covariance_(DiagonalCovariance(VType::kUnknownVariance)), samples_(1) {}

VGaussianC3Vector::VGaussianC3Vector(const C3Vector& mean, const C3Matrix& covariance)
    : mean_(mean), covariance_(covariance), samples_{mean} {}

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

VGaussianC3Vector& VGaussianC3Vector::operator*=(double factor) {
  for (int i = 0; i < 3; ++i) mean_[i] *= factor;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) covariance_[row][column] *= factor * factor;
  }
  return *this;
}

VGaussianC3Vector& VGaussianC3Vector::operator/=(double factor) { return *this *= 1.0 / factor; }

VGaussianScalar<double> VGaussianC3Vector::Project(const C3Vector& d) const {
  double mean = 0.0;
  double variance = 0.0;
  for (int i = 0; i < 3; ++i) {
    mean += d[i] * mean_[i];
    double column = 0.0;
    for (int j = 0; j < 3; ++j) column += d[j] * covariance_[j][i];
    variance += d[i] * (column + covariance_[3][i]);
  }
  return VGaussianScalar<double>(mean, variance);
}

void VGaussianC3Vector::Transform(const C3Matrix& transform) {
  transform.Transform(mean_);
  // R'CR, entry by entry: (R'CR)[i][j] = sum over k, l of R[k][i] C[k][l] R[l][j].
  double moved[3][3] = {};
  // Gathered in a separate array because each result reads all nine old entries; writing straight
  // into the covariance would mix old and new values.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) sum += transform[k][i] * covariance_[k][l] * transform[l][j];
      }
      moved[i][j] = sum;
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) covariance_[i][j] = moved[i][j];
  }
}

void VGaussianC3Vector::ResetSamples() { samples_.assign(1, mean_); }

void VGaussianC3Vector::Combine(const VGaussianC3Vector& other) {
  // The determinant is about the cube of a typical variance: the default's 1e20 gives 1e60, a
  // diagonal of 1e4 gives 1e12 and is replaced, but 1e3 gives 1e9 and is pooled.
  if (samples_.size() == 1 &&
      covariance_.Determinant() > VGaussianScalar<double>::kUnknownThreshold) {
    mean_ = other.mean_;
    covariance_ = other.covariance_;
    samples_ = other.samples_;
    return;
  }
  // From here on the covariances held before no longer matter: only the observations of both sides
  // shape the result.
  samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
  const double n = static_cast<double>(samples_.size());
  C3Vector sum;
  for (const C3Vector& sample : samples_) {
    for (int i = 0; i < 3; ++i) sum[i] += sample[i];
  }
  for (int i = 0; i < 3; ++i) mean_[i] = sum[i] / n;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double products = 0.0;
      // Observations (0,2,0) and (2,0,0) have the mean (1,1,0); entry [0][1] is ((-1)(1) +
      // (1)(-1)) / 2 = -1, and entry [0][0] is (1 + 1) / 2 = 1.
      for (const C3Vector& sample : samples_)
        products += (sample[i] - mean_[i]) * (sample[j] - mean_[j]);
      covariance_[i][j] = products / n;
    }
  }
}
