/*
 * Holds an estimate as a typed value. All constructors end in the one taking mean and variance as
 * numbers, which marks the value as set in the default unit; the copy and the conversion then
 * adjust the result. Assign converts its source with AsVDoubleGaussian and hands mean and variance
 * to Init.
 */
#include "datamodel/VDoubleGaussian.h"

#include "datamodel/VDouble.h"
#include "foundation/VObjectStreamer.h"

const std::string& VDoubleGaussian::TypeName() {
  static const std::string name = "doublegaussian";
  return name;
}

VDoubleGaussian::VDoubleGaussian() : VDoubleGaussian(0.0, kUnknownVariance) {}

VDoubleGaussian::VDoubleGaussian(double mean) : VDoubleGaussian(mean, kUnknownVariance) {}

VDoubleGaussian::VDoubleGaussian(double mean, double variance)
    : VType(nullptr, kStatusSet), VGaussianScalar<double>(mean, variance) {}

VDoubleGaussian::VDoubleGaussian(const VDouble& mean)
    : VDoubleGaussian(mean.AsDouble(), kUnknownVariance) {}

VDoubleGaussian::VDoubleGaussian(const VDouble& mean, const VDouble& variance)
    : VDoubleGaussian(mean.AsDouble(), variance.AsDouble()) {}

VDoubleGaussian::VDoubleGaussian(const VDoubleGaussian& other)
    : VDoubleGaussian(other.mean_, other.variance_) {
  // The constructor called above passes mean and variance only, so without this line a copy or
  // clone would lose the pooled observations.
  samples_ = other.samples_;
}

VDoubleGaussian::VDoubleGaussian(const VType& other) : VDoubleGaussian() {
  // AssignGaussian leaves the status alone, so the value stays unset even when the source is set.
  SetStatus(kStatusUnset);
  AssignGaussian(other.AsVDoubleGaussian());
}

void VDoubleGaussian::AssignGaussian(const VDoubleGaussian& other) {
  Init(other.mean_, other.variance_);
}

std::unique_ptr<VType> VDoubleGaussian::Clone() const {
  return std::make_unique<VDoubleGaussian>(*this);
}

double VDoubleGaussian::AsDouble() const { return mean_; }

VDouble VDoubleGaussian::AsVDouble() const { return VDouble(mean_); }

VDoubleGaussian VDoubleGaussian::AsVDoubleGaussian() const { return *this; }

void VDoubleGaussian::Assign(const VType& other) { AssignGaussian(other.AsVDoubleGaussian()); }

void VDoubleGaussian::WriteValue(VObjectStreamer& stream) const {
  // ReadValue must follow the same order; the pooled observations are not part of the record.
  stream.WriteDouble(mean_);
  stream.WriteDouble(variance_);
}

void VDoubleGaussian::ReadValue(VObjectStreamer& stream) {
  stream.ReadDouble(mean_);
  stream.ReadDouble(variance_);
}
