/*
 * Builds a cubic spline from sorted points and evaluates it inside and beyond their range. Both
 * setters finish by solving for the second derivative at every point, and the evaluations read
 * those stored results. Lookup joins the two cases: it tries the interval containing x first and
 * falls back on the straight continuation from an end point.
 */
#include "subjectmodel/VCubicSpline.h"

#include <algorithm>

void VCubicSpline::SetPoints(const std::vector<double>& x, const std::vector<double>& y) {
  points_.clear();
  const size_t count = std::min(x.size(), y.size());
  for (size_t i = 0; i < count; ++i) {
    auto at = std::lower_bound(points_.begin(), points_.end(), x[i],
                               [](const VSplinePoint& p, double v) { return p.x < v; });
    // Keeps abscissas strictly increasing, so no interval has zero width and the later divisions
    // by widths hold.
    if (at != points_.end() && at->x == x[i]) continue;
    points_.insert(at, VSplinePoint{x[i], y[i], 0.0});
  }
  ComputeSecondDerivatives();
}

void VCubicSpline::SetEndSlopes(double start, double end) {
  start_slope_ = start;
  end_slope_ = end;
  ComputeSecondDerivatives();
}

// Solves the tridiagonal system for the second derivatives in a forward and a backward pass. For
// (0,0), (1,1), (2,0) with natural ends, the middle point gets sig 0.5, p 2, factor -0.25 and u
// -3, and ends at -3.
void VCubicSpline::ComputeSecondDerivatives() {
  const size_t n = points_.size();
  if (n < 2) {
    for (VSplinePoint& p : points_) p.second_derivative = 0.0;
    return;
  }
  std::vector<double> u(n, 0.0);
  auto& P = points_;
  if (start_slope_ > kNaturalSlopeLimit) {
    P[0].second_derivative = 0.0;
    u[0] = 0.0;
  } else {
    const double h1 = P[1].x - P[0].x;
    P[0].second_derivative = -0.5;
    u[0] = (3.0 / h1) * ((P[1].y - P[0].y) / h1 - start_slope_);
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    const double sig = (P[i].x - P[i - 1].x) / (P[i + 1].x - P[i - 1].x);
    const double p = sig * P[i - 1].second_derivative + 2.0;
    // During the forward pass this field holds an elimination factor; it becomes a second
    // derivative only in the backward loop.
    P[i].second_derivative = (sig - 1.0) / p;
    u[i] = (6.0 *
                ((P[i + 1].y - P[i].y) / (P[i + 1].x - P[i].x) -
                 (P[i].y - P[i - 1].y) / (P[i].x - P[i - 1].x)) /
                (P[i + 1].x - P[i - 1].x) -
            sig * u[i - 1]) /
           p;
  }
  double qn = 0.0;
  double un = 0.0;
  if (end_slope_ <= kNaturalSlopeLimit) {
    const double hn = P[n - 1].x - P[n - 2].x;
    qn = 0.5;
    un = (3.0 / hn) * (end_slope_ - (P[n - 1].y - P[n - 2].y) / hn);
  }
  P[n - 1].second_derivative = (un - qn * u[n - 2]) / (qn * P[n - 2].second_derivative + 1.0);
  // Runs from n - 2 down to 0, since each point needs its right neighbour's finished value;
  // testing before decrementing keeps the unsigned index from wrapping.
  for (size_t k = n - 1; k-- > 0;)
    P[k].second_derivative = P[k].second_derivative * P[k + 1].second_derivative + u[k];
}

bool VCubicSpline::FindInterval(double x, size_t& lower) const {
  const size_t n = points_.size();
  // The negated comparisons also reject a NaN abscissa.
  if (n < 2 || !(x >= points_.front().x) || !(x <= points_.back().x)) return false;
  // The first point whose abscissa is above x; x on the last point uses the last interval.
  auto upper = std::upper_bound(points_.begin(), points_.end(), x,
                                [](double v, const VSplinePoint& p) { return v < p.x; });
  const auto index = static_cast<size_t>(upper - points_.begin());
  // With abscissas 0, 1, 2, x = 1 gives index 2 and lower 1.
  lower = index >= n ? n - 2 : index - 1;
  return true;
}

bool VCubicSpline::Evaluate(double x, double& value) {
  size_t lo = 0;
  if (!FindInterval(x, lo)) return false;
  const VSplinePoint& l = points_[lo];
  const VSplinePoint& r = points_[lo + 1];
  lower_ = lo;
  h_ = r.x - l.x;
  a_ = (r.x - x) / h_;
  b_ = (x - l.x) / h_;
  // The cubic terms vanish where a_ is 0 or 1, so the curve meets its points. In the example
  // above, x = 0.5 gives 0.5 + 1.125 / 6 = 0.6875.
  value = a_ * l.y + b_ * r.y +
          ((a_ * a_ * a_ - a_) * l.second_derivative + (b_ * b_ * b_ - b_) * r.second_derivative) *
              h_ * h_ / 6.0;
  return true;
}

bool VCubicSpline::EvaluateDerivative(double x, double& value, int order) {
  size_t lo = 0;
  if (!FindInterval(x, lo)) return false;
  const VSplinePoint& l = points_[lo];
  const VSplinePoint& r = points_[lo + 1];
  lower_ = lo;
  h_ = r.x - l.x;
  a_ = (r.x - x) / h_;
  b_ = (x - l.x) / h_;
  if (order == 1) {
    value = (r.y - l.y) / h_ - (3.0 * a_ * a_ - 1.0) * h_ * l.second_derivative / 6.0 +
            (3.0 * b_ * b_ - 1.0) * h_ * r.second_derivative / 6.0;
    return true;
  }
  if (order == 2) {
    value = l.second_derivative;
    return true;
  }
  return false;
}

bool VCubicSpline::Extrapolate(VCubicSpline& curve, double x, int order, double& value) {
  if (!curve.HasCurve()) return false;
  const VSplinePoint end =
      x < curve.points_.front().x ? curve.points_.front() : curve.points_.back();
  double slope = 0.0;
  // The end point lies within the range, so this finds the slope there: -1.5 at x = 2 in the
  // example, which makes the value at x = 3 also -1.5.
  curve.EvaluateDerivative(end.x, slope, 1);
  switch (order) {
    case 0:
      value = end.y + slope * (x - end.x);
      break;
    case 1:
      value = slope;
      break;
    case 2:
      value = end.second_derivative;
      break;
    default:
      value = 0.0;
  }
  return true;
}

bool VCubicSpline::Lookup(double x, int order, double& value) {
  const bool inside = order == 0 ? Evaluate(x, value) : EvaluateDerivative(x, value, order);
  return inside || Extrapolate(*this, x, order, value);
}
