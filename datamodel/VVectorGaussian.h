#pragma once
// A 3-D estimate with its covariance, in base units: marker positions of the subject model.
// No text form.
//
// A copy (copy constructor, Clone, AsVVectorGaussian) is set and in the default unit, with the
// pooled observations of the original. Assign and AssignGaussian take the mean and the twelve
// covariance elements only; unit, status and observations stay. Made from a mean, the value
// holds that one observation (not the origin), so that fusing it pools the point it stands for.

#include <string>

#include "datamodel/VGaussianC3Vector.h"
#include "datamodel/VType.h"

class VVectorGaussian : public VType, public VGaussianC3Vector {
 public:
  static const std::string& TypeName();
  // Mean x, y, z then the twelve covariance elements row by row.
  static constexpr int kBlockSize = 15;

  // Mean (0,0,0), unknown covariance, status 3.
  VVectorGaussian();
  explicit VVectorGaussian(const VVector& mean);
  VVectorGaussian(const VVector& mean, const VMatrix& covariance);
  VVectorGaussian(const VVectorGaussian& other);
  VVectorGaussian& operator=(const VVectorGaussian&) = default;
  // Mean and covariance of the other value's AsVVectorGaussian; status 0, default unit.
  explicit VVectorGaussian(const VType& other);

  // Mean and all twelve covariance elements; unit and status stay.
  void AssignGaussian(const VVectorGaussian& other);
  void AssignBlock(const double (&block)[kBlockSize]);

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The mean, default unit, status 3.
  VVector AsVVector() const override;
  VVectorGaussian AsVVectorGaussian() const override;
  void Assign(const VType& other) override;
  // Mean x, y, z, then covariance rows 0 to 2; the fourth row is neither written nor read.
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;
};
