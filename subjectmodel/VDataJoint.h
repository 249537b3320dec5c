#pragma once
// The data object of the joint that links a segment to its parent segment (element type 51),
// held by the segment's folder: the joint's type, position and orientation, axes, parameter
// bounds, mean and covariance, T values, labels, signs and Euler order, and the series it
// follows.
//
// Record (version 1): version byte, the time-series record, type (i32), bounded flag, the value
// records of position and orientation (VVectorGaussian), Euler order (u32), lower bounds, upper
// bounds and mean (vectors), covariance (matrix), T values (vector), T given (bit list), labels
// (string list), signs (bit list), the source reference, the three axes as nine doubles.
//
// User-interface thread only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Vector.h"
#include "subjectmodel/VModelRecords.h"

class VDataJoint : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;
  // The type the data nodes make their joints with: not yet typed, one parameter.
  static constexpr int32_t kUntyped = 5;

  VDataJoint();

  int32_t GetType() const { return type_; }
  // Sizes the per-parameter fields for the type (hinge 1, hardy-spicer 2, ball 3, free 6, any
  // other 1): zero means, a covariance with 1e10 on its diagonal, zero T values, empty labels.
  void SetType(int32_t type);
  int32_t GetDegreesOfFreedom() const;
  const std::vector<double>& GetMean() const { return mean_; }
  const model_records::Matrix& GetCovariance() const { return covariance_; }
  const std::vector<std::string>& GetLabels() const { return labels_; }
  void SetLabels(std::vector<std::string> labels) { labels_ = std::move(labels); }
  const std::optional<std::string>& GetSourcePath() const { return source_path_; }
  void SetSourcePath(std::optional<std::string> path) { source_path_ = std::move(path); }

  int32_t GetValueCount() const override { return 1; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataJoint"; }
  // A duplicate: the name, type, model data and source.
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  VDataJoint(const VDataJoint& source);
  ~VDataJoint() override;

 private:
  int32_t type_ = kUntyped;
  bool bounded_ = false;
  VVectorGaussian position_;
  VVectorGaussian orientation_;
  uint32_t euler_order_ = 2;
  std::vector<double> lower_bounds_;
  std::vector<double> upper_bounds_;
  std::vector<double> mean_;
  model_records::Matrix covariance_;
  std::vector<double> t_values_;
  std::vector<bool> t_given_;
  std::vector<std::string> labels_;
  std::vector<bool> signs_;
  std::optional<std::string> source_path_;
  std::array<C3Vector, 3> axes_ = {C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1)};
};
