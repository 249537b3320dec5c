#pragma once
// The analytic Hill-type muscle model: a Gaussian active force-length curve, an exponential
// passive curve, an arctangent force-velocity factor (1 at rest) and a tendon with an
// exponential toe region joined smoothly to a linear region. Its constants are fixed at
// construction; only CopyFrom changes them.

#include "subjectmodel/VMuscleModel.h"

class VMuscleModelHill : public VMuscleModel {
 public:
  VMuscleModelHill();
  ~VMuscleModelHill() override;

  void CopyFrom(const VMuscleModel& other) override;
  std::unique_ptr<VMuscleModel> Clone() const override;
  double FibreForce(const VMuscleParameters& p, double fibre_length, double fibre_velocity,
                    double activation) override;
  double TendonForce(const VMuscleParameters& p, double tendon_length) override;
  double FibreForceSlope(const VMuscleParameters& p, double fibre_length, double fibre_velocity,
                         double activation) override;
  double TendonStiffness(const VMuscleParameters& p, double tendon_length) override;
  double MinimumLength(const VMuscleParameters& p) override;
  double HalfGuessLength(const VMuscleParameters& p) override;

  // The force-velocity factor at a fibre velocity (also stores the velocity scale).
  double ForceVelocityFactor(const VMuscleParameters& p, double fibre_velocity);

  double GetToeForce() const { return toe_force_; }
  double GetLinearStiffness() const { return linear_stiffness_; }
  double GetMinimumLengthFactor() const { return minimum_length_factor_; }

 private:
  double velocity_factor_;
  double velocity_angle_;
  double velocity_shift_;
  double active_width_;
  double passive_shape_;
  double passive_strain_;
  double passive_level_;
  double toe_shape_;
  double toe_strain_;
  double reference_strain_;
  double reference_force_;
  double toe_force_;
  double linear_stiffness_;
  double minimum_length_factor_;
  double velocity_scale_ = 0.0;
};
