#pragma once
// The muscle model of four characteristic curves read from a subject model file, each a cubic
// spline continued linearly beyond its ends: active force-length and passive force-length over
// the normalised fibre length, force-velocity over the normalised fibre velocity, and tendon
// force-length over the tendon strain. A new model has four empty curves; callers run
// UpdateThresholds after filling them.
//
// A model any of whose curves holds fewer than two points is not defined: it gives no force.

#include <array>
#include <string>

#include "subjectmodel/VCubicSpline.h"
#include "subjectmodel/VMuscleModel.h"

class VMuscleModelDiscrete : public VMuscleModel {
 public:
  enum ECurve { kActiveForceLength = 0, kPassiveForceLength, kForceVelocity, kTendonForceLength };
  // The curves' names in subject model files, in curve order.
  static const std::array<std::string, 4>& CurveNames();

  VMuscleModelDiscrete();
  ~VMuscleModelDiscrete() override;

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
  bool IsDefined() const override;

  VCubicSpline& GetCurve(ECurve curve) { return curves_[curve]; }
  const VCubicSpline& GetCurve(ECurve curve) const { return curves_[curve]; }

  // The minimum normalised length (the first active point at or above 1e-9, or 1e12 when that
  // is none or the last point) and the curve maximum (the largest active ordinate).
  void UpdateThresholds();
  double GetMinimumNormalisedLength() const { return minimum_normalised_length_; }
  double GetCurveMaximum() const { return curve_maximum_; }

 private:
  // A curve's value (order 0) or slope (order 1); 0 for a curve without an interval, and 0 where
  // a curve of the fibres would give a force below zero.
  double Curve(ECurve curve, double x, int order);

  std::array<VCubicSpline, 4> curves_;
  double minimum_normalised_length_ = 1e12;
  double curve_maximum_ = 0.0;
};
