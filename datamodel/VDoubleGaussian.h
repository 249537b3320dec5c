#pragma once
// A scalar estimate with its variance, in base units: subject parameters and segment
// quantities. A variance of 1e20 says nothing is known about the spread. No text form.
//
// A copy (copy constructor, Clone, AsVDoubleGaussian) is set and in the default unit, with the
// pooled observations of the original. Assign and AssignGaussian take mean and variance only;
// unit, status and observations stay. Made from a mean, the value holds that one observation.

#include <string>

#include "datamodel/VGaussianScalar.h"
#include "datamodel/VType.h"

class VDoubleGaussian : public VType, public VGaussianScalar<double> {
 public:
  static const std::string& TypeName();

  // Mean 0, unknown variance, status 3.
  VDoubleGaussian();
  explicit VDoubleGaussian(double mean);
  VDoubleGaussian(double mean, double variance);
  explicit VDoubleGaussian(const VDouble& mean);
  VDoubleGaussian(const VDouble& mean, const VDouble& variance);
  VDoubleGaussian(const VDoubleGaussian& other);
  VDoubleGaussian& operator=(const VDoubleGaussian&) = default;
  // Mean and variance of the other value's AsVDoubleGaussian; status 0, default unit.
  explicit VDoubleGaussian(const VType& other);

  // Mean and variance; unit and status stay.
  void AssignGaussian(const VDoubleGaussian& other);
  // Mean first.
  void SetMeanAndVariance(double mean, double variance) { Init(mean, variance); }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The mean (whatever the status).
  double AsDouble() const override;
  // The mean, default unit, status 3.
  VDouble AsVDouble() const override;
  VDoubleGaussian AsVDoubleGaussian() const override;
  void Assign(const VType& other) override;
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;
};
