#include "subjectmodel/VMuscleModelDiscrete.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Active points at or above this abscissa count for the minimum normalised length.
constexpr double kLengthFloor = 1e-9;
// A minimum normalised length above every real length: the model gives no force.
constexpr double kNoLength = 1e12;
// The half-guess search stops once the tendon force is this close to its target.
constexpr double kForceTolerance = 0.001;
constexpr int kMaxBisections = 20;
// A tendon that never reaches the target force within this many doublings (a flat or falling
// curve, a zero slack length) has no half-guess length: every guess is halved.
constexpr int kMaxDoublings = 64;

}  // namespace

const std::array<std::string, 4>& VMuscleModelDiscrete::CurveNames() {
  static const std::array<std::string, 4> names = {"ActiveForceLength", "PassiveForceLength",
                                                   "PassiveForceVelocity", "TendonForceLength"};
  return names;
}

VMuscleModelDiscrete::VMuscleModelDiscrete() = default;
VMuscleModelDiscrete::~VMuscleModelDiscrete() = default;

void VMuscleModelDiscrete::CopyFrom(const VMuscleModel& other) {
  VMuscleModel::CopyFrom(other);
  if (const auto* discrete = dynamic_cast<const VMuscleModelDiscrete*>(&other))
    curves_ = discrete->curves_;
}

std::unique_ptr<VMuscleModel> VMuscleModelDiscrete::Clone() const {
  auto copy = std::make_unique<VMuscleModelDiscrete>();
  copy->CopyFrom(*this);
  copy->minimum_normalised_length_ = minimum_normalised_length_;
  copy->curve_maximum_ = curve_maximum_;
  return copy;
}

bool VMuscleModelDiscrete::IsDefined() const {
  for (const VCubicSpline& curve : curves_)
    if (!curve.HasCurve()) return false;
  return true;
}

double VMuscleModelDiscrete::Curve(ECurve curve, double x, int order) {
  double value = 0.0;
  if (!curves_[curve].Lookup(x, order, value)) return 0.0;
  // The fibres' curves are forces (or a factor of one): continued past their ends along their
  // end slopes, they stop at zero instead of going on into a push no fibre gives (the active
  // curve past its last point, the passive one below its first point, the force-velocity
  // factor beyond the maximum shortening velocity); where held at zero they have no slope. The
  // tendon's curve goes on below its slack length: the fibres it balances never push, so no
  // balance is ever found there, and its line leads the search back to the stretched tendon.
  if (curve == kTendonForceLength) return value;
  if (order == 0) return std::max(value, 0.0);
  double force = 0.0;
  if (curves_[curve].Lookup(x, 0, force) && force < 0.0) return 0.0;
  return value;
}

double VMuscleModelDiscrete::FibreForce(const VMuscleParameters& p, double fibre_length,
                                        double fibre_velocity, double activation) {
  const double l = fibre_length / p.optimal_fibre_length;
  const double v = fibre_velocity / p.optimal_fibre_length / p.maximum_velocity;
  return p.maximum_force *
         (Curve(kPassiveForceLength, l, 0) +
          Curve(kActiveForceLength, l, 0) * activation * Curve(kForceVelocity, v, 0));
}

double VMuscleModelDiscrete::FibreForceSlope(const VMuscleParameters& p, double fibre_length,
                                             double fibre_velocity, double activation) {
  const double l = fibre_length / p.optimal_fibre_length;
  const double v = fibre_velocity / p.optimal_fibre_length / p.maximum_velocity;
  return (p.maximum_force / p.optimal_fibre_length) *
         (Curve(kPassiveForceLength, l, 1) +
          Curve(kActiveForceLength, l, 1) * activation * Curve(kForceVelocity, v, 0));
}

double VMuscleModelDiscrete::TendonForce(const VMuscleParameters& p, double tendon_length) {
  const double e = (tendon_length - p.tendon_slack_length) / p.tendon_slack_length;
  return p.maximum_force * Curve(kTendonForceLength, e, 0);
}

double VMuscleModelDiscrete::TendonStiffness(const VMuscleParameters& p, double tendon_length) {
  const double e = (tendon_length - p.tendon_slack_length) / p.tendon_slack_length;
  return p.maximum_force * Curve(kTendonForceLength, e, 1) / p.tendon_slack_length;
}

double VMuscleModelDiscrete::MinimumLength(const VMuscleParameters& p) {
  return minimum_normalised_length_ * p.optimal_fibre_length + p.tendon_slack_length;
}

double VMuscleModelDiscrete::HalfGuessLength(const VMuscleParameters& p) {
  const double target = curve_maximum_ * p.maximum_force;
  double b = p.tendon_slack_length;
  double d = TendonForce(p, b);
  for (int i = 0; target > d; ++i) {
    if (i == kMaxDoublings || !std::isfinite(b)) return std::numeric_limits<double>::infinity();
    b *= 2.0;
    d = TendonForce(p, b);
  }
  if (std::fabs(d - target) > kForceTolerance) {
    double lo = b / 2.0;
    double hi = b;
    for (int i = 0; i < kMaxBisections; ++i) {
      if (d < target) {
        lo = b;
        b = (b + hi) / 2.0;
      } else {
        hi = b;
        b = (b + lo) / 2.0;
      }
      d = TendonForce(p, b);
      if (!(std::fabs(d - target) > kForceTolerance)) break;
    }
  }
  return p.optimal_fibre_length + b;
}

void VMuscleModelDiscrete::UpdateThresholds() {
  const std::vector<VSplinePoint>& points = curves_[kActiveForceLength].GetPoints();
  minimum_normalised_length_ = kNoLength;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].x < kLengthFloor) continue;
    if (i + 1 < points.size()) minimum_normalised_length_ = points[i].x;
    break;
  }
  curve_maximum_ = 0.0;
  for (size_t i = 0; i < points.size(); ++i)
    if (i == 0 || points[i].y > curve_maximum_) curve_maximum_ = points[i].y;
}
