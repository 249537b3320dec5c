/*
 * Builds, converts and streams a mean with its covariance. A value of another kind first passes
 * through its own AsVVectorGaussian, and AssignGaussian then takes over the result. The covariance
 * has four rows of three; assignments cover all four, the stream only the first three.
 */
#include "datamodel/VVectorGaussian.h"

#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"

const std::string& VVectorGaussian::TypeName() {
  static const std::string name = "vectorgaussian";
  return name;
}

VVectorGaussian::VVectorGaussian() : VType(nullptr, kStatusSet) {}

VVectorGaussian::VVectorGaussian(const VVector& mean)
    : VType(nullptr, kStatusSet),
      VGaussianC3Vector(mean.GetVector(), DiagonalCovariance(kUnknownVariance)) {}

VVectorGaussian::VVectorGaussian(const VVector& mean, const VMatrix& covariance)
    : VType(nullptr, kStatusSet), VGaussianC3Vector(mean.GetVector(), covariance.GetMatrix()) {}

VVectorGaussian::VVectorGaussian(const VVectorGaussian& other)
    : VType(nullptr, kStatusSet), VGaussianC3Vector(other) {}

// The delegated constructor leaves the value set, so the status is put back to unset;
// AssignGaussian does not touch it afterwards.
VVectorGaussian::VVectorGaussian(const VType& other) : VVectorGaussian() {
  SetStatus(kStatusUnset);
  AssignGaussian(other.AsVVectorGaussian());
}

void VVectorGaussian::AssignGaussian(const VVectorGaussian& other) {
  mean_ = other.mean_;
  covariance_ = other.covariance_;
}

// Element [row][axis] comes from block[3 + row * 3 + axis]: [2][1] from block[10] and the last,
// [3][2], from block[14].
void VVectorGaussian::AssignBlock(const double (&block)[kBlockSize]) {
  mean_ = C3Vector(block[0], block[1], block[2]);
  for (int row = 0; row < 4; ++row) {
    for (int axis = 0; axis < 3; ++axis) covariance_[row][axis] = block[3 + row * 3 + axis];
  }
}

std::unique_ptr<VType> VVectorGaussian::Clone() const {
  return std::make_unique<VVectorGaussian>(*this);
}

VVector VVectorGaussian::AsVVector() const { return VVector(mean_); }

VVectorGaussian VVectorGaussian::AsVVectorGaussian() const { return *this; }

void VVectorGaussian::Assign(const VType& other) { AssignGaussian(other.AsVVectorGaussian()); }

void VVectorGaussian::WriteValue(VObjectStreamer& stream) const {
  stream.WriteDouble(mean_.x);
  stream.WriteDouble(mean_.y);
  stream.WriteDouble(mean_.z);
  for (int row = 0; row < 3; ++row) {
    for (int axis = 0; axis < 3; ++axis) stream.WriteDouble(covariance_[row][axis]);
  }
}

// Takes twelve doubles in the order WriteValue puts them out. Row 3 of the covariance keeps what
// it held before the read.
void VVectorGaussian::ReadValue(VObjectStreamer& stream) {
  stream.ReadDouble(mean_.x);
  stream.ReadDouble(mean_.y);
  stream.ReadDouble(mean_.z);
  for (int row = 0; row < 3; ++row) {
    for (int axis = 0; axis < 3; ++axis) stream.ReadDouble(covariance_[row][axis]);
  }
}
