/*
 * Holds one joint's model data: its place and orientation with uncertainty, axes, bounds and
 * per-parameter statistics. The type decides how many parameters there are, and SetType sizes the
 * per-parameter arrays to match, discarding their contents. So the type has to be set before
 * values are filled in. Position and orientation go through the shared Gaussian helpers, while
 * bounds and t values are stored at whatever length the caller gives.
 */
#include "subjectmodel/VKinematicJoint.h"

#include <algorithm>
#include <utility>

#include "subjectmodel/VKinematicModelUnits.h"

namespace {

// Out-of-range axis numbers fall on the nearest valid one: -1 reads axis 0 and 5 reads axis 2.
int AxisIndex(int index) { return std::clamp(index, 0, 2); }

}  // namespace

VKinematicJoint::VKinematicJoint(int32_t type) : type_(type) {
  position_.SetUnit(kinematic_units::Metres());
  orientation_.SetUnit(kinematic_units::Radians());
  SetType(type);
}

VKinematicJoint& VKinematicJoint::operator=(const VKinematicJoint& other) {
  if (this == &other) return *this;
  // The current values stay the target's own; they are not taken from other.
  std::vector<double> current = std::move(current_values_);
  type_ = other.type_;
  position_ = other.position_;
  orientation_ = other.orientation_;
  axes_ = other.axes_;
  lower_bounds_ = other.lower_bounds_;
  upper_bounds_ = other.upper_bounds_;
  bounded_ = other.bounded_;
  mean_ = other.mean_;
  covariance_ = other.covariance_;
  t_values_ = other.t_values_;
  t_given_ = other.t_given_;
  labels_ = other.labels_;
  signs_ = other.signs_;
  euler_order_ = other.euler_order_;
  current_values_ = std::move(current);
  return *this;
}

VKinematicJoint::~VKinematicJoint() = default;

// An unknown type counts as one parameter.
int32_t VKinematicJoint::ParameterCount(int32_t type) {
  switch (type) {
    case kHinge:
      return 1;
    case kHardySpicer:
      return 2;
    case kBall:
      return 3;
    case kFree:
      return 6;
    default:
      return 1;
  }
}

// Axes, bounds, position and orientation survive a change of type.
void VKinematicJoint::SetType(int32_t type) {
  type_ = type;
  const size_t n = static_cast<size_t>(ParameterCount(type));
  covariance_.rows = covariance_.columns = static_cast<uint32_t>(n);
  covariance_.entries.assign(n * n, 0.0);
  // Fills the diagonal of a row-by-row square matrix: a ball joint has n = 3, so entries 0, 4 and
  // 8.
  for (size_t i = 0; i < n; ++i) covariance_.entries[i * n + i] = kUnknownParameterVariance;
  mean_.assign(n, 0.0);
  t_values_.assign(n, 0.0);
  t_given_.assign(n, false);
  labels_.assign(n, std::string());
  signs_.assign(n, false);
  euler_order_ = kDefaultEulerOrder;
  current_values_.assign(n, 0.0);
}

void VKinematicJoint::GetPosition(VVectorGaussian& position) const {
  kinematic_units::CopyGaussian(position_, position);
}

void VKinematicJoint::SetPosition(const VVectorGaussian& position, bool fuse) {
  kinematic_units::SetGaussian(position_, position, fuse);
}

void VKinematicJoint::GetOrientation(VVectorGaussian& orientation) const {
  kinematic_units::CopyGaussian(orientation_, orientation);
}

void VKinematicJoint::SetOrientation(const VVectorGaussian& orientation) {
  kinematic_units::SetGaussian(orientation_, orientation, false);
}

C3Vector VKinematicJoint::GetAxis(int index) const { return axes_[AxisIndex(index)]; }

void VKinematicJoint::SetAxis(int index, const C3Vector& axis) { axes_[AxisIndex(index)] = axis; }

void VKinematicJoint::GetBounds(std::vector<double>& lower, std::vector<double>& upper) const {
  lower = lower_bounds_;
  upper = upper_bounds_;
}

// Crossed pairs are swapped, so lower 30 and upper 10 become 10 and 30. Entries past the degrees
// of freedom stay as given.
void VKinematicJoint::SetBounds(const std::vector<double>& lower,
                                const std::vector<double>& upper) {
  lower_bounds_ = lower;
  upper_bounds_ = upper;
  // Only indices that both vectors hold can be put in order.
  const size_t n = std::min(
      {static_cast<size_t>(GetDegreesOfFreedom()), lower_bounds_.size(), upper_bounds_.size()});
  for (size_t i = 0; i < n; ++i) {
    if (lower_bounds_[i] > upper_bounds_[i]) std::swap(lower_bounds_[i], upper_bounds_[i]);
  }
  // Set even when both vectors are empty.
  bounded_ = true;
}

void VKinematicJoint::GetT(std::vector<double>& values, std::vector<bool>& given) const {
  values = t_values_;
  given = t_given_;
}

// Lengths are not checked against the parameter count; the next SetType clears both.
void VKinematicJoint::SetT(const std::vector<double>& values, const std::vector<bool>& given) {
  t_values_ = values;
  t_given_ = given;
}
