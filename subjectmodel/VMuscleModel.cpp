/*
 * Finds the fibre length at which fibre and tendon carry the same load, then reports the fibre
 * force there. ComputeForce stores the velocity flag, makes a first guess and hands a ForceBalance
 * to Eigen's solver, which calls back for the residual and its slope; both go through the model's
 * virtual curves. The fibre velocity depends on the stiffnesses at the current length, so it is
 * estimated anew at each trial length and once more at the solution.
 */
#include "subjectmodel/VMuscleModel.h"

#include <cmath>
#include <numbers>
#include <unsupported/Eigen/NonLinearOptimization>

namespace {

// The solver's limits: x tolerance, at most 100 evaluations, f tolerance; the gradient
// tolerance is the usual 1e-5.
constexpr double kXTolerance = 1e-6;
constexpr double kFTolerance = 1e-9;
constexpr double kGTolerance = 1e-5;
constexpr int kMaxEvaluations = 100;

// The residual of the force balance over the fibre length: fibre force along the tendon less
// tendon force. It keeps the fibre-velocity estimate, renewed at every call.
class ForceBalance {
 public:
  using Scalar = double;
  enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
  using InputType = Eigen::VectorXd;
  using ValueType = Eigen::VectorXd;
  using JacobianType = Eigen::MatrixXd;

  // The model and the parameters are held by reference and must outlive the solve. The velocity
  // estimate starts as the whole musculotendon velocity.
  ForceBalance(VMuscleModel& model, const VMuscleParameters& p, double length, double velocity,
               double activation)
      : model_(model),
        p_(p),
        length_(length),
        velocity_(velocity),
        activation_(activation),
        cosine_(std::cos(VMuscleModel::PennationRadians(p))),
        fibre_velocity_(velocity) {}

  int inputs() const { return 1; }
  int values() const { return 1; }

  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residual) {
    // Renew comes before the forces, since FibreForce below reads the velocity estimate it
    // updates.
    const double tendon = Renew(x[0]);
    residual[0] = model_.FibreForce(p_, x[0], fibre_velocity_, activation_) * cosine_ -
                  model_.TendonForce(p_, tendon);
    return 0;
  }

  int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) {
    const double tendon = Renew(x[0]);
    // The tendon term is added although the residual subtracts its force: tendon = length - x *
    // cosine, so a longer fibre shortens the tendon and the two minus signs cancel. The change of
    // the velocity estimate with x is not part of this slope.
    jacobian(0, 0) = model_.FibreForceSlope(p_, x[0], fibre_velocity_, activation_) * cosine_ +
                     model_.TendonStiffness(p_, tendon) * cosine_;
    return 0;
  }

  double Cosine() const { return cosine_; }
  double& FibreVelocity() { return fibre_velocity_; }

 private:
  // The tendon length at a fibre length, with the velocity estimate renewed for it.
  double Renew(double fibre_length) {
    const double tendon = length_ - fibre_length * cosine_;
    // The previous estimate goes in as the velocity for the fibre slope, and it stays as it was
    // when the split is undefined.
    model_.ComputeFibreVelocity(p_, velocity_, tendon, fibre_length, activation_, fibre_velocity_);
    return tendon;
  }

  VMuscleModel& model_;
  const VMuscleParameters& p_;
  double length_;
  double velocity_;
  double activation_;
  double cosine_;
  double fibre_velocity_;
};

bool Converged(int status) {
  using namespace Eigen::LevenbergMarquardtSpace;
  // Any other status, such as running out of evaluations, counts as not solved.
  return status == RelativeReductionTooSmall || status == RelativeErrorTooSmall ||
         status == RelativeErrorAndReductionTooSmall || status == CosinusTooSmall;
}

}  // namespace

VMuscleModel::~VMuscleModel() = default;

void VMuscleModel::CopyFrom(const VMuscleModel& other) { name_ = other.name_; }

double VMuscleModel::PennationRadians(const VMuscleParameters& p) {
  // The factor is 1/180, so 30 degrees gives about 0.5236.
  return p.pennation_angle * std::numbers::pi * 0.005555555555555556;
}

// `fibre_velocity` is input and output: the value passed in sets the fibre slope, so callers must
// initialise it.
bool VMuscleModel::ComputeFibreVelocity(const VMuscleParameters& p, double velocity,
                                        double tendon_length, double fibre_length,
                                        double activation, double& fibre_velocity) {
  if (rigid_velocity_) {
    fibre_velocity = velocity;
    return true;
  }
  const double kt = TendonStiffness(p, tendon_length);
  const double kf = FibreForceSlope(p, fibre_length, fibre_velocity, activation);
  const double sum = kf + kt;
  if (sum == 0.0 || !std::isfinite(sum)) return false;
  // With kt = 300, kf = 100 and a velocity of 0.2 the fibres take 300 / 400 of it, 0.15.
  fibre_velocity = kt / sum * velocity;
  return true;
}

bool VMuscleModel::ComputeForce(const VMuscleParameters& p, double length, double velocity,
                                double activation, double& force, bool rigid_velocity) {
  // Set before the solve because ComputeFibreVelocity reads the flag at each trial length; it
  // keeps this value after the call.
  rigid_velocity_ = rigid_velocity;
  force = 0.0;
  if (!IsDefined()) return false;
  const double cosine = std::cos(PennationRadians(p));
  const double lo = p.optimal_fibre_length;
  // Shares the length out in proportion to the resting lengths: with cosine 1, length 0.33,
  // optimal fibre length 0.1 and slack length 0.2, the guess is 0.33 * 0.1 / 0.3 = 0.11.
  double guess = cosine * length * lo / (p.tendon_slack_length + lo);
  if (MinimumLength(p) > length) return true;
  if (HalfGuessLength(p) > length) guess *= 0.5;

  ForceBalance balance(*this, p, length, velocity, activation);
  Eigen::VectorXd x(1);
  x[0] = guess;
  Eigen::LevenbergMarquardt<ForceBalance> solver(balance);
  solver.parameters.xtol = kXTolerance;
  solver.parameters.ftol = kFTolerance;
  solver.parameters.gtol = kGTolerance;
  solver.parameters.maxfev = kMaxEvaluations;
  const int status = solver.minimize(x);
  const bool solved = Converged(status);

  const double fibre_length = x[0];
  const double tendon = length - cosine * fibre_length;
  // Starts again from the whole velocity, not from the estimate the solver's calls left in
  // `balance`.
  double fibre_velocity = velocity;
  const bool split =
      ComputeFibreVelocity(p, velocity, tendon, fibre_length, activation, fibre_velocity);
  // This is the force along the fibre; the cosine that projects it onto the tendon is used only in
  // the balance.
  force = FibreForce(p, fibre_length, fibre_velocity, activation);
  if (!std::isfinite(force)) {
    force = 0.0;
    return false;
  }
  return solved && split;
}
