// The point, sphere and cylinder wraps.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VPointWrap.h"
#include "subjectmodel/VSphere.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The roots of A u^2 + B u + C = 0, smaller first; false unless the discriminant is positive.
bool Roots(double a, double b, double c, double& u1, double& u2) {
  const double disc = b * b - 4.0 * a * c;
  // Written as a negation so that a NaN also ends here. Two coincident line points give a = b = 0
  // and so a zero discriminant, which keeps the divisions by 2a from being reached.
  if (!(disc > 0.0)) return false;
  const double s = std::sqrt(disc);
  u1 = (-b - s) / (2.0 * a);
  u2 = (-b + s) / (2.0 * a);
  if (u1 > u2) std::swap(u1, u2);
  return true;
}

// The number of sampling steps for an angle; at least one.
int Steps(double theta) {
  // An angle of 1.0 gives 1.0 / 0.6115 = 1.64, hence 2 steps; an angle of 0 still gives 1, so
  // callers can divide by the result.
  const double n = std::ceil(std::fabs(theta) / VWrapObject::kSamplingStep);
  return n < 1.0 ? 1 : static_cast<int>(n);
}

double AcosOrZero(double c) { return c < -1.0 || c > 1.0 ? 0.0 : std::acos(c); }

// The unit axis of the smallest of the three components (by signed value, the first on ties).
VWrapVector SmallestAxis(const VWrapVector& u) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (u[i] < u[k]) k = i;
  VWrapVector axis;
  axis[k] = 1.0;
  return axis;
}

}  // namespace

// ---- point ----------------------------------------------------------------------------------

bool VPointWrap::GetPoint(const VWrapVector&, const VWrapVector&, VWrapPathPoint& point) {
  if (!IsActive()) return false;
  const VWrapVector g = LocalToGlobal(local_);
  point = {g.x, g.y, g.z, GetId()};
  return true;
}

bool VPointWrap::Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                      double& length) {
  if (!IsActive()) return false;
  VWrapPathPoint point;
  // The result can be ignored: GetPoint fails only for an inactive object, which has already
  // returned.
  GetPoint(start, end, point);
  path.assign(1, point);
  length = (point.Position() - start).Length() + (end - point.Position()).Length();
  return true;
}

// ---- sphere ---------------------------------------------------------------------------------

double VSphere::Implicit(const VWrapVector& p) const {
  return p.SquaredLength() - radius_ * radius_;
}

double VSphere::ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) {
  const double length = p.Length();
  on_surface = p * (radius_ / length);
  return length - radius_;
}

bool VSphere::IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                            VWrapVector& exit) const {
  const VWrapVector d = b - a;
  double u1 = 0;
  double u2 = 0;
  // Puts a + u d into |x|^2 = r^2. With radius 1, a = (-2,0,0) and b = (2,0,0) the coefficients
  // are 16, -16 and 3, so u is 0.25 and 0.75 and the cuts lie at x = -1 and x = 1.
  if (!Roots(d.Dot(d), 2.0 * a.Dot(d), a.Dot(a) - radius_ * radius_, u1, u2)) return false;
  entry = a + d * u1;
  exit = a + d * u2;
  return true;
}

bool VSphere::Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                   double& length) {
  if (!IsActive()) return false;
  const VWrapVector p = GlobalToLocal(start);
  const VWrapVector q = GlobalToLocal(end);
  const VWrapVector n = p.Cross(q);
  const VWrapVector& u = constraint_;

  if (n.SquaredLength() > kDegenerate) {
    // The short way is taken only when the constraint direction u lies between p and q, turning
    // about n; otherwise the route goes round the far side and the winding normal is reversed.
    long_way_ = p.Cross(u).Dot(n) < kEps || u.Cross(q).Dot(n) < kEps;
    winding_ = long_way_ ? -n.Normalised() : n.Normalised();
  } else if (plane_set_) {
    // Start, end and centre are nearly in line, so they define no plane. The previous winding
    // normal is kept, less its part along the chord, so that it stays perpendicular to the line;
    // long_way_ also keeps its last value.
    const VWrapVector chord = (q - p).Normalised();
    winding_ = (winding_ - chord * winding_.Dot(chord)).Normalised();
  } else {
    // With no earlier plane to follow, the plane is laid through the constraint point and the
    // start, or the end when the start is in line with it too.
    const VWrapVector pu = p.Cross(u);
    const VWrapVector qu = q.Cross(u);
    if (pu.SquaredLength() > kDegenerate)
      winding_ = pu.Normalised();
    else if (qu.SquaredLength() > kDegenerate)
      winding_ = qu.Normalised();
    else
      winding_ = SmallestAxis(u);
  }
  plane_set_ = true;
  // The long way applies even when the straight line misses the sphere, so the cut is tested for
  // the short way only.
  if (!long_way_) {
    VWrapVector entry, exit;
    wrapped_ = IntersectLine(p, q, entry, exit);
  }

  const double lp = p.Length();
  const double lq = q.Length();
  // Both ends must lie strictly outside the sphere, which also keeps the asin arguments below 1.
  if (!(radius_ < lp && radius_ < lq && (long_way_ || wrapped_))) {
    wrapped_ = false;
    return Straight(start, end, path, length);
  }

  const double alpha_p = std::asin(radius_ / lp);
  const double alpha_q = std::asin(radius_ / lq);
  const VWrapVector m = (q - p).Normalised();
  const VWrapVector p_hat = p / lp;
  const double beta_p = AcosOrZero(-p_hat.Dot(m));
  const double beta_q = AcosOrZero((q / lq).Dot(m));
  // The alphas are the angles at the ends between centre and tangent, the betas those between
  // centre and chord. With radius 1, both ends at distance 2 and 150 degrees apart, alpha is 30
  // and beta 15 degrees each: the short arc is 30 degrees, the long one 90.
  const double theta =
      long_way_ ? alpha_p + alpha_q + beta_p + beta_q : alpha_p + alpha_q - beta_p - beta_q;

  const VWrapVector t = winding_.Cross(p_hat);
  const int steps = Steps(theta);
  const double step = theta / steps;
  path.clear();
  // Angles count from the direction of the start, and the first tangent point lies 90 degrees less
  // alpha_p from it. The loop includes both ends, so the path gets steps + 1 points.
  double phi = kPi / 2 - alpha_p;
  for (int i = 0; i <= steps; ++i, phi += step)
    Append(path, (p_hat * std::cos(phi) + t * std::sin(phi)) * radius_);
  length = radius_ * theta + (path.front().Position() - start).Length() +
           (end - path.back().Position()).Length();
  wrapped_ = true;
  return true;
}

// ---- cylinder -------------------------------------------------------------------------------

double VCylinder::Implicit(const VWrapVector& p) const {
  return p.x * p.x + p.y * p.y - radius_ * radius_;
}

double VCylinder::ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) {
  const double s = std::hypot(p.x, p.y);
  on_surface = {radius_ * p.x / s, radius_ * p.y / s, p.z};
  return s - radius_;
}

bool VCylinder::IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                              VWrapVector& exit) const {
  const VWrapVector d = b - a;
  double u1 = 0;
  double u2 = 0;
  if (!Roots(d.x * d.x + d.y * d.y, 2.0 * (a.x * d.x + a.y * d.y),
             a.x * a.x + a.y * a.y - radius_ * radius_, u1, u2))
    return false;
  entry = a + d * u1;
  exit = a + d * u2;
  return true;
}

bool VCylinder::Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                     double& length) {
  if (!IsActive()) return false;
  const VWrapVector p = GlobalToLocal(start);
  const VWrapVector q = GlobalToLocal(end);
  // Side and turning angle are settled in the cross-section, where the cylinder is a circle; z
  // comes back in with the slope below.
  const VWrapVector p_xy(p.x, p.y, 0);
  const VWrapVector q_xy(q.x, q.y, 0);
  const VWrapVector u_xy(constraint_.x, constraint_.y, 0);
  const VWrapVector n(0, 0, p.x * q.y - p.y * q.x);

  long_way_ = p_xy.Cross(u_xy).Dot(n) < kEps || u_xy.Cross(q_xy).Dot(n) < kEps;
  // axis_ only changes sign: it ends up along n on the short way and not along it on the long way.
  // When n is too small to tell on the long way, it keeps the sign of the previous call.
  if ((long_way_ && n.Dot(axis_) > kEps) || (!long_way_ && n.Dot(axis_) < kEps)) axis_ = -axis_;
  plane_set_ = true;
  if (!long_way_) {
    VWrapVector entry, exit;
    wrapped_ = IntersectLine(p, q, entry, exit);
  }

  const double lp = p_xy.Length();
  const double lq = q_xy.Length();
  if (!(radius_ < lp && radius_ < lq && (long_way_ || wrapped_))) {
    wrapped_ = false;
    return Straight(start, end, path, length);
  }

  const VWrapVector p_hat = p_xy / lp;
  const VWrapVector g = axis_.Cross(p_hat);
  const VWrapVector chord = q - p;
  const VWrapVector chord_xy(chord.x, chord.y, 0);
  const VWrapVector o = chord.Cross(axis_);
  // The distance between chord and cylinder axis, measured along their common perpendicular. A
  // chord parallel to the axis has no such single direction, so the start's own distance from the
  // axis is used.
  const double dist =
      o.Length() > kDegenerate ? std::fabs(p.Dot(o.Normalised())) : p.Cross(axis_).Length();

  const double alpha_p = std::asin(radius_ / lp);
  const double alpha_q = std::asin(radius_ / lq);
  double beta_p = std::asin(std::min(1.0, dist / lp));
  double beta_q = std::asin(std::min(1.0, dist / lq));
  // asin gives at most a right angle, so an obtuse angle is recovered from the dot products. Both
  // ends cannot be obtuse at once, hence the else.
  if (p_xy.Dot(chord_xy) > 0)
    beta_p = kPi - beta_p;
  else if (q_xy.Dot(chord_xy) < 0)
    beta_q = kPi - beta_q;

  double theta = 0;
  if (long_way_)
    theta = chord.Cross(p).Dot(axis_) < 0 ? 2 * kPi + alpha_p + alpha_q - beta_p - beta_q
                                          : alpha_p + alpha_q + beta_p + beta_q;
  else
    theta = alpha_p + alpha_q - beta_p - beta_q;
  // The cut test uses the infinite line, so a chord that ends before reaching the cylinder passes
  // it. Its beta_p is then over a right angle and can push theta below zero, meaning no contact.
  if (theta < 0) {
    path.clear();
    length = (end - start).Length();
    return false;
  }

  const double tp = lp * std::cos(alpha_p);
  const double tq = lq * std::cos(alpha_q);
  // Unrolled, the route is a straight line, so z climbs evenly over tangent, arc and tangent. With
  // radius 1, tangents of 1.732, an arc of 0.524 and a climb of 4, the slope is 1.003 and the
  // first contact lies 1.737 above the start.
  const double slope = chord.z / (tq + radius_ * theta + tp);
  const double rise = slope * radius_ * theta;
  const int steps = Steps(theta);
  const double step = theta / steps;
  const double z_step = rise / steps;
  path.clear();
  double phi = kPi / 2 - alpha_p;
  double z = p.z + slope * tp;
  for (int i = 0; i <= steps; ++i, phi += step, z += z_step) {
    const VWrapVector around = (p_hat * std::cos(phi) + g * std::sin(phi)) * radius_;
    Append(path, {around.x, around.y, z});
  }
  // The arc is a helix, whose unrolled length is the hypotenuse of the turn r theta and the rise.
  length = std::sqrt(radius_ * theta * radius_ * theta + rise * rise) +
           (path.front().Position() - start).Length() + (end - path.back().Position()).Length();
  wrapped_ = true;
  return true;
}
