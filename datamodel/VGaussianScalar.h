#pragma once
// The estimate of a scalar: its mean, its variance and the observations it was pooled from. The
// base of the scalar Gaussian value (VDoubleGaussian).
//
// A variance of 1e20 says nothing is known. Fusing (Combine) pools the observations of both
// estimates and recomputes mean and variance from them; the variances enter only through the
// unknown test: an estimate of one observation whose variance exceeds 1e10 simply takes the
// other over. Scaling and assignments of mean and variance leave the observations as they were;
// ResetSamples starts the pool again from the current mean.

#include <cstddef>
#include <vector>

template <typename T>
class VGaussianScalar {
 public:
  // Beyond this variance a single-observation estimate counts as unknown when fused.
  static constexpr double kUnknownThreshold = 1e10;

  VGaussianScalar() : samples_{T{}} {}
  VGaussianScalar(T mean, T variance) : mean_(mean), variance_(variance), samples_{mean} {}

  // Mean and variance; the observations stay.
  void Init(T mean, T variance) {
    mean_ = mean;
    variance_ = variance;
  }
  T GetMean() const { return mean_; }
  T GetVariance() const { return variance_; }
  void SetMean(T mean) { mean_ = mean; }
  void SetVariance(T variance) { variance_ = variance; }
  const std::vector<T>& GetSamples() const { return samples_; }

  // The mean times the factor and the variance times the factor's square, as a variance scales
  // with its quantity (a sign factor of -1 leaves it as it was). The observations stay.
  VGaussianScalar& operator*=(T factor) {
    mean_ *= factor;
    variance_ *= factor * factor;
    return *this;
  }
  // As *= with the reciprocal; a zero factor gives infinities, as the division does.
  VGaussianScalar& operator/=(T factor) { return *this *= T(1) / factor; }

  void ResetSamples() { samples_.assign(1, mean_); }

  // Pools the other's observations into this estimate (see above).
  void Combine(const VGaussianScalar& other) {
    if (samples_.size() == 1 && variance_ > kUnknownThreshold) {
      mean_ = other.mean_;
      variance_ = other.variance_;
      samples_ = other.samples_;
      return;
    }
    samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
    const T n = static_cast<T>(samples_.size());
    T sum{};
    for (T sample : samples_) sum += sample;
    mean_ = sum / n;
    T squares{};
    for (T sample : samples_) squares += (sample - mean_) * (sample - mean_);
    variance_ = squares / n;
  }

 protected:
  T mean_{};
  T variance_{};
  std::vector<T> samples_;
};
