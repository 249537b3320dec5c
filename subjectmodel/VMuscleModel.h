#pragma once
// A muscle model turns the state of one musculotendon unit (its length, lengthening velocity and
// activation) into the force that the fibres carry. The kinds give the fibre and tendon curves;
// this base owns the force solution: the fibre length at which the fibre force along the line of
// action equals the tendon force, found by a one-dimensional Levenberg-Marquardt solve with the
// analytic slope of the residual.
//
// Owned by a muscle-model node; not shared between threads (a solution keeps its flag and the
// curves keep their evaluation terms in the model).

#include <memory>
#include <string>

#include "subjectmodel/VMuscleParameters.h"

class VMuscleModel {
 public:
  virtual ~VMuscleModel();
  VMuscleModel(const VMuscleModel&) = delete;
  VMuscleModel& operator=(const VMuscleModel&) = delete;

  // When the other model is of the same kind, its constants or curves; always its name.
  virtual void CopyFrom(const VMuscleModel& other);
  // A new model of the same kind with the same constants or curves.
  virtual std::unique_ptr<VMuscleModel> Clone() const = 0;

  // Fibre force (newtons) at a fibre length and fibre velocity.
  virtual double FibreForce(const VMuscleParameters& p, double fibre_length, double fibre_velocity,
                            double activation) = 0;
  // Tendon force (newtons) at a tendon length.
  virtual double TendonForce(const VMuscleParameters& p, double tendon_length) = 0;
  // d FibreForce / d fibre length, the velocity held.
  virtual double FibreForceSlope(const VMuscleParameters& p, double fibre_length,
                                 double fibre_velocity, double activation) = 0;
  // d TendonForce / d tendon length.
  virtual double TendonStiffness(const VMuscleParameters& p, double tendon_length) = 0;
  // The musculotendon length below which the force is zero.
  virtual double MinimumLength(const VMuscleParameters& p) = 0;
  // The musculotendon length below which the first fibre-length guess is halved.
  virtual double HalfGuessLength(const VMuscleParameters& p) = 0;
  // False when the model cannot give a force at all (a discrete model with a curve of fewer
  // than two points).
  virtual bool IsDefined() const { return true; }

  // Solves for the fibre length and writes the fibre force (newtons) at it. True on success.
  // A length below MinimumLength gives 0 and true without solving. No value (0 and false) for an
  // undefined model, for a velocity split that is undefined (tendon and fibre stiffness adding
  // to zero) and when the solver reports failure (the force is then that of its last estimate).
  // With `rigid_velocity` the fibres take the whole musculotendon velocity. Never throws.
  bool ComputeForce(const VMuscleParameters& p, double length, double velocity, double activation,
                    double& force, bool rigid_velocity);

  // The share of the musculotendon velocity that the fibres take: kT / (kF + kT) of it, as
  // series springs share a length change; all of it with the rigid-velocity flag. False, the
  // estimate unchanged, when kF + kT is zero or not finite.
  bool ComputeFibreVelocity(const VMuscleParameters& p, double velocity, double tendon_length,
                            double fibre_length, double activation, double& fibre_velocity);

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool GetRigidVelocity() const { return rigid_velocity_; }

  // Pennation angle in degrees to radians, as every use of it converts.
  static double PennationRadians(const VMuscleParameters& p);

 protected:
  VMuscleModel() = default;

 private:
  std::string name_;
  bool rigid_velocity_ = false;
};
