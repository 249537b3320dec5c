#pragma once
// The model data of the joint that links a segment to its parent segment, carried by the model
// joint node and by the live joint: the joint's type (0 dummy, 1 hinge, 2 hardy-spicer, 3 ball,
// 4 free; the data nodes make theirs with 5, not yet typed), position and orientation (rotation
// vector) as Gaussian estimates, three axes, and per parameter (degree of freedom) the bounds,
// mean and covariance, T values with their given bits, labels, signs ("-" when set), the Euler
// order (0 to 5: XYZ, XZY, YXZ, YZX, ZXY, ZYX) and the current values.
//
// A hinge has 1 parameter, a hardy-spicer 2, a ball 3, a free joint 6 (three rotations, then
// three translations); every other type 1.
//
// Getters and setters follow VKinematicSegment's rules; vectors and bit lists are exchanged as
// copies and replaced whole (their length follows the argument), except SetBounds.
//
// Data only: no notification, no record of its own. User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Vector.h"
#include "subjectmodel/VModelRecords.h"

class VKinematicJoint {
 public:
  enum EType : int32_t { kDummy = 0, kHinge = 1, kHardySpicer = 2, kBall = 3, kFree = 4 };
  // The type the data nodes make their joints with: not yet typed, one parameter.
  static constexpr int32_t kUntyped = 5;
  static constexpr uint32_t kDefaultEulerOrder = 2;  // YXZ
  // The variance of a parameter nothing is known about.
  static constexpr double kUnknownParameterVariance = 1e10;

  // Units "m" and "rad", the type's per-parameter data, unbounded, unit axes.
  explicit VKinematicJoint(int32_t type);
  VKinematicJoint(const VKinematicJoint&) = default;
  // Every field of the other joint's model data but the current values, which stay.
  VKinematicJoint& operator=(const VKinematicJoint& other);
  virtual ~VKinematicJoint();

  int32_t GetType() const { return type_; }
  // Stores the type and sizes the per-parameter data for it afresh: zero means, a covariance
  // with 1e10 on its diagonal, zero T values none given, empty labels, clear signs, Euler order
  // 2 and zero current values. Bounds, axes, position, orientation and the bounded flag stay.
  void SetType(int32_t type);
  int32_t GetDegreesOfFreedom() const { return ParameterCount(type_); }
  static int32_t ParameterCount(int32_t type);

  void GetPosition(VVectorGaussian& position) const;
  void SetPosition(const VVectorGaussian& position, bool fuse);
  // Starts the position's pooled observations again from its mean.
  void ResetPositionSamples() { position_.ResetSamples(); }
  void GetOrientation(VVectorGaussian& orientation) const;
  void SetOrientation(const VVectorGaussian& orientation);
  // Index 0 to 2 (others are clamped into that range).
  C3Vector GetAxis(int index) const;
  void SetAxis(int index, const C3Vector& axis);
  bool HasBounds() const { return bounded_; }
  void GetBounds(std::vector<double>& lower, std::vector<double>& upper) const;
  // Copies both; every parameter whose lower bound exceeds its upper one has the two swapped;
  // the joint is then bounded.
  void SetBounds(const std::vector<double>& lower, const std::vector<double>& upper);
  std::vector<double> GetMean() const { return mean_; }
  void SetMean(const std::vector<double>& mean) { mean_ = mean; }
  model_records::Matrix GetCovariance() const { return covariance_; }
  void SetCovariance(const model_records::Matrix& covariance) { covariance_ = covariance; }
  void GetT(std::vector<double>& values, std::vector<bool>& given) const;
  void SetT(const std::vector<double>& values, const std::vector<bool>& given);
  std::vector<std::string> GetLabels() const { return labels_; }
  void SetLabels(const std::vector<std::string>& labels) { labels_ = labels; }
  std::vector<bool> GetSigns() const { return signs_; }
  void SetSigns(const std::vector<bool>& signs) { signs_ = signs; }
  uint32_t GetEulerOrder() const { return euler_order_; }
  void SetEulerOrder(uint32_t order) { euler_order_ = order; }
  std::vector<double> GetCurrentValues() const { return current_values_; }
  void SetCurrentValues(const std::vector<double>& values) { current_values_ = values; }

  const VVectorGaussian& GetPositionRef() const { return position_; }
  const VVectorGaussian& GetOrientationRef() const { return orientation_; }

 protected:
  int32_t type_;
  VVectorGaussian position_;
  VVectorGaussian orientation_;
  std::array<C3Vector, 3> axes_ = {C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1)};
  std::vector<double> lower_bounds_;
  std::vector<double> upper_bounds_;
  bool bounded_ = false;
  std::vector<double> mean_;
  model_records::Matrix covariance_;
  std::vector<double> t_values_;
  std::vector<bool> t_given_;
  std::vector<std::string> labels_;
  std::vector<bool> signs_;
  uint32_t euler_order_ = kDefaultEulerOrder;
  std::vector<double> current_values_;
};
