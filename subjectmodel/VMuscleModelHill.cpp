/*
 * Computes fibre and tendon force, and their slopes over length, from closed formulas whose
 * constants the constructor sets or derives. The fibre methods work on x, the fibre length over
 * the optimal length minus 1, and the tendon methods on the strain beyond slack length. Each slope
 * method repeats the terms of its force method, so a changed formula must be changed in both.
 * Optimal length, slack length and maximum velocity end up as divisors and must not be zero.
 */
#include "subjectmodel/VMuscleModelHill.h"

#include <algorithm>
#include <cmath>

VMuscleModelHill::VMuscleModelHill()
    : velocity_factor_(0.54),
      velocity_angle_(1.38),
      velocity_shift_(std::tan(0.47185185185185174)),
      active_width_(0.4),
      passive_shape_(3.0),
      passive_strain_(0.6),
      passive_level_(1.0),
      toe_shape_(3.0),
      toe_strain_(0.03),
      reference_strain_(0.05),
      reference_force_(10.0) {
  SetName("HillModel");
  const double span = reference_strain_ - toe_strain_;
  const double e_toe = std::exp(toe_shape_);
  // The toe force that makes the toe curve's slope at its end equal the linear slope.
  toe_force_ =
      reference_force_ / span / (toe_shape_ * e_toe / (toe_strain_ * (e_toe - 1.0)) + 1.0 / span);
  // With a span of 0.02 and a toe force of about 3.22 this is (10 - 3.22) / 0.02, about 339 per
  // unit strain, which is also the toe curve's slope at strain 0.03.
  linear_stiffness_ = (reference_force_ - toe_force_) / span;
  // The distance from the optimal length, in optimal lengths, at which the Gaussian has fallen to
  // 1e-9: 0.4 * 4.55, about 1.82.
  const double h = active_width_ * std::sqrt(-std::log(1e-9));
  minimum_length_factor_ = (1.0 - h) / h;
}

VMuscleModelHill::~VMuscleModelHill() = default;

void VMuscleModelHill::CopyFrom(const VMuscleModel& other) {
  VMuscleModel::CopyFrom(other);
  // From another kind of model only the base class part is taken; the constants here stay as they
  // are.
  const auto* hill = dynamic_cast<const VMuscleModelHill*>(&other);
  if (!hill) return;
  velocity_factor_ = hill->velocity_factor_;
  velocity_angle_ = hill->velocity_angle_;
  velocity_shift_ = hill->velocity_shift_;
  active_width_ = hill->active_width_;
  passive_shape_ = hill->passive_shape_;
  passive_strain_ = hill->passive_strain_;
  passive_level_ = hill->passive_level_;
  toe_shape_ = hill->toe_shape_;
  toe_strain_ = hill->toe_strain_;
  reference_strain_ = hill->reference_strain_;
  reference_force_ = hill->reference_force_;
  toe_force_ = hill->toe_force_;
  linear_stiffness_ = hill->linear_stiffness_;
}

std::unique_ptr<VMuscleModel> VMuscleModelHill::Clone() const {
  auto copy = std::make_unique<VMuscleModelHill>();
  copy->CopyFrom(*this);
  return copy;
}

double VMuscleModelHill::ForceVelocityFactor(const VMuscleParameters& p, double fibre_velocity) {
  // The scale makes the arctangent's argument -tan(velocity_angle_) at a normalised velocity of
  // -maximum_velocity, so the factor is 0 there; shortening is negative. At rest it is 0.54 *
  // (0.47185 + 1.38) = 1.
  velocity_scale_ = p.maximum_velocity / (std::tan(velocity_angle_) + velocity_shift_);
  return velocity_factor_ *
         (std::atan(fibre_velocity / p.optimal_fibre_length / velocity_scale_ + velocity_shift_) +
          velocity_angle_);
}

double VMuscleModelHill::FibreForce(const VMuscleParameters& p, double fibre_length,
                                    double fibre_velocity, double activation) {
  const double x = fibre_length / p.optimal_fibre_length - 1.0;
  // Shortening faster than the maximum velocity the fibres give no active force: the factor
  // falls below zero there, a push no muscle gives.
  const double fv = std::max(ForceVelocityFactor(p, fibre_velocity), 0.0);
  const double g = std::exp(-(x / active_width_) * (x / active_width_));
  // Reaches passive_level_ at x = 0.6 and is still exp(-3), about 0.05, at the optimal length,
  // whatever the activation.
  const double passive =
      passive_level_ * std::exp(passive_shape_ * x / passive_strain_) / std::exp(passive_shape_);
  return p.maximum_force * (fv * g * activation + passive);
}

double VMuscleModelHill::FibreForceSlope(const VMuscleParameters& p, double fibre_length,
                                         double fibre_velocity, double activation) {
  const double x = fibre_length / p.optimal_fibre_length - 1.0;
  const double fv = std::max(ForceVelocityFactor(p, fibre_velocity), 0.0);
  const double g = std::exp(-(x / active_width_) * (x / active_width_));
  const double passive =
      passive_level_ * std::exp(passive_shape_ * x / passive_strain_) / std::exp(passive_shape_);
  // The derivative of FibreForce by fibre length at a fixed velocity; the division by the optimal
  // length comes from the scaling in x.
  return (p.maximum_force / p.optimal_fibre_length) *
         (fv * activation * g * (-2.0 * x / (active_width_ * active_width_)) +
          passive * passive_shape_ / passive_strain_);
}

double VMuscleModelHill::TendonForce(const VMuscleParameters& p, double tendon_length) {
  const double e = (tendon_length - p.tendon_slack_length) / p.tendon_slack_length;
  if (e < 0.0) return 0.0;
  // At strain 0.03 the toe curve and the line both give about 3.22 times the maximum force, so the
  // force has no jump.
  if (e < toe_strain_)
    return p.maximum_force * toe_force_ * (std::exp(toe_shape_ * e / toe_strain_) - 1.0) /
           (std::exp(toe_shape_) - 1.0);
  return p.maximum_force * (reference_force_ - (reference_strain_ - e) * linear_stiffness_);
}

double VMuscleModelHill::TendonStiffness(const VMuscleParameters& p, double tendon_length) {
  const double e = (tendon_length - p.tendon_slack_length) / p.tendon_slack_length;
  // Exactly at slack length the toe branch applies: the stiffness steps from 0 to about 16.9 times
  // per_length while the force is still 0.
  if (e < 0.0) return 0.0;
  const double per_length = p.maximum_force / p.tendon_slack_length;
  if (e < toe_strain_)
    return per_length * toe_force_ * (toe_shape_ / toe_strain_) *
           std::exp(toe_shape_ * e / toe_strain_) / (std::exp(toe_shape_) - 1.0);
  return per_length * linear_stiffness_;
}

double VMuscleModelHill::MinimumLength(const VMuscleParameters& p) {
  return p.tendon_slack_length + p.optimal_fibre_length * minimum_length_factor_;
}

double VMuscleModelHill::HalfGuessLength(const VMuscleParameters& p) {
  return p.optimal_fibre_length - (p.maximum_force - reference_force_) / linear_stiffness_;
}
