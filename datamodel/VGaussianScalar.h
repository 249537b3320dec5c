#pragma once
// The estimate of a scalar: its mean and its variance. The base of the scalar Gaussian value.

template <typename T>
class VGaussianScalar {
 public:
  VGaussianScalar() = default;
  VGaussianScalar(T mean, T variance) : mean_(mean), variance_(variance) {}

  void Init(T mean, T variance) {
    mean_ = mean;
    variance_ = variance;
  }
  T GetMean() const { return mean_; }
  T GetVariance() const { return variance_; }
  void SetMean(T mean) { mean_ = mean; }
  void SetVariance(T variance) { variance_ = variance; }

 protected:
  T mean_{};
  T variance_{};
};
