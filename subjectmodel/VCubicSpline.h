#pragma once
// An interpolating cubic spline through points ordered by abscissa: the characteristic curves of
// a discrete muscle model. Each end is natural (second derivative 0) unless a slope is given
// for it.
//
// A curve of fewer than two points has no interval: Evaluate and EvaluateDerivative fail for
// every abscissa, and Extrapolate gives no value (HasCurve is false). Callers treat such a
// curve as missing.
//
// Not shared between threads: an evaluation keeps its terms in the spline.

#include <cstddef>
#include <vector>

struct VSplinePoint {
  double x = 0.0;
  double y = 0.0;
  double second_derivative = 0.0;
};

class VCubicSpline {
 public:
  // A slope above this marks a natural end.
  static constexpr double kNaturalSlopeLimit = 9.9e29;
  static constexpr double kNaturalSlope = 1e30;

  VCubicSpline() = default;
  virtual ~VCubicSpline() = default;
  VCubicSpline(const VCubicSpline&) = default;
  VCubicSpline& operator=(const VCubicSpline&) = default;

  // Replaces every point by the pairs taken in order from the two arrays (the shorter length
  // counts); a repeated abscissa keeps its first point. Then the second derivatives.
  virtual void SetPoints(const std::vector<double>& x, const std::vector<double>& y);
  // The value at x; false outside the abscissa range or without an interval.
  virtual bool Evaluate(double x, double& value);
  // The first or second derivative at x; false outside the range, without an interval, or for
  // any other order.
  virtual bool EvaluateDerivative(double x, double& value, int order);

  // The linear continuation of the curve beyond its nearer end point: order 0 the value, 1 the
  // end slope, 2 the end point's second derivative, any other 0. False for a curve without an
  // interval.
  static bool Extrapolate(VCubicSpline& curve, double x, int order, double& value);

  // Evaluate (or the first derivative) inside the range and Extrapolate outside: the lookup of
  // every discrete model curve. False only for a curve without an interval.
  bool Lookup(double x, int order, double& value);

  void SetEndSlopes(double start, double end);
  const std::vector<VSplinePoint>& GetPoints() const { return points_; }
  bool HasCurve() const { return points_.size() >= 2; }

 private:
  void ComputeSecondDerivatives();
  // The interval of x: the index of its lower point. False outside the range.
  bool FindInterval(double x, size_t& lower) const;

  std::vector<VSplinePoint> points_;
  double start_slope_ = kNaturalSlope;
  double end_slope_ = kNaturalSlope;
  // The terms of the last evaluation.
  double h_ = 0.0;
  double a_ = 0.0;
  double b_ = 0.0;
  size_t lower_ = 0;
};
