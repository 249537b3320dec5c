/*
 * Bends a line over an ellipsoid centred on the local origin and measures the bent path. Wrap
 * takes both ends into local coordinates and, if they lie outside, has ComputeGeodesic choose a
 * winding plane and relax a chain of surface points between them. Each such point comes from Cut,
 * which finds the chord inside the body, and GeodesicPoint, which carries a foot on that chord out
 * to the surface. The winding plane and the long-way flag outlive a call, so a result can depend
 * on the one before.
 */
#include "subjectmodel/VEllipsoid.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Below this the summed end normals are too short, or too square to the wanted side, to give a
// direction.
constexpr double kGeodesicSearchLimit = 1e-6;
// Brent's search: about 1e-12 relative precision, at most 200 evaluations.
constexpr int kBrentBits = 40;
constexpr std::uintmax_t kBrentEvaluations = 200;

VWrapVector SmallestAxis(const VWrapVector& u) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (u[i] < u[k]) k = i;
  VWrapVector axis;
  axis[k] = 1.0;
  return axis;
}

}  // namespace

void VEllipsoid::SetDimensions(double d1, double d2, double d3) {
  axes_ = {d1, d2, d3};
  // Scales with the body: semi-axes 3, 4 and 12 have length 13, which gives 0.0013.
  tolerance_ = 1e-4 * axes_.Length();
}

VWrapVector VEllipsoid::GetHessian() const {
  return {2.0 / (axes_.x * axes_.x), 2.0 / (axes_.y * axes_.y), 2.0 / (axes_.z * axes_.z)};
}

double VEllipsoid::Rho(const VWrapVector& p) const {
  return VWrapVector(p.x / axes_.x, p.y / axes_.y, p.z / axes_.z).Length();
}

// Zero on the surface, negative inside, positive outside: a point twice as far out as the surface
// gives 1 - 1/2 = 0.5.
double VEllipsoid::Implicit(const VWrapVector& p) const { return 1.0 - 1.0 / Rho(p); }

// Not of unit length, so callers that need a direction normalise it.
VWrapVector VEllipsoid::NormalAt(const VWrapVector& p) const {
  const VWrapVector h = GetHessian();
  return VWrapVector(p.x * h.x, p.y * h.y, p.z * h.z) / Rho(p);
}

double VEllipsoid::ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) {
  // q_i = p_i / (1 + 2t / a_i^2) lies on the surface where g(t) = sum (q_i / a_i)^2 - 1 is 0;
  // g falls monotonically above the pole nearest zero, so the squared residual has one minimum
  // there, bracketed between the pole and the first t past the root.
  const double a2[3] = {axes_.x * axes_.x, axes_.y * axes_.y, axes_.z * axes_.z};
  auto project = [&](double t) {
    return VWrapVector(p.x / (1 + 2 * t / a2[0]), p.y / (1 + 2 * t / a2[1]),
                       p.z / (1 + 2 * t / a2[2]));
  };
  auto residual = [&](double t) {
    const VWrapVector q = project(t);
    const double s = (q.x * q.x) / a2[0] + (q.y * q.y) / a2[1] + (q.z * q.z) / a2[2] - 1.0;
    return s;
  };
  auto cost = [&](double t) {
    const double s = residual(t);
    return s * s;
  };
  const double pole = -std::min({a2[0], a2[1], a2[2]}) / 2.0;
  double low = pole * (1.0 - 1e-12);
  const VWrapVector normal = NormalAt(p);
  double high = p.Length() * (1.0 / Rho(p) + 1.0) / normal.Length();
  if (!std::isfinite(high) || high <= low) high = std::fabs(pole) + 1.0;
  // Grows high until the residual is no longer positive, so that the root lies below it. For a
  // unit sphere and p = (2, 0, 0) the pole is -0.5, high starts at 1.5 and the root is t = 0.5.
  for (int i = 0; i < 200 && residual(high) > 0.0; ++i) high = high * 2.0 + 1.0;
  if (residual(low) < 0.0) low = pole / 2.0;
  std::uintmax_t evaluations = kBrentEvaluations;
  const auto best = boost::math::tools::brent_find_minima(cost, low, high, kBrentBits, evaluations);
  on_surface = project(best.first);
  return (on_surface - p).Length();
}

// Dividing by the semi-axes makes the body a unit sphere and keeps the line parameters. The line
// is infinite, so hits beyond a or b count. On a unit sphere, (-2, 0, 0) to (2, 0, 0) gives
// parameters 0.25 and 0.75, hence entry (-1, 0, 0) and exit (1, 0, 0).
bool VEllipsoid::IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                               VWrapVector& exit) const {
  const VWrapVector as(a.x / axes_.x, a.y / axes_.y, a.z / axes_.z);
  const VWrapVector bs(b.x / axes_.x, b.y / axes_.y, b.z / axes_.z);
  const VWrapVector d = bs - as;
  const double qa = d.Dot(d);
  const double qb = 2.0 * as.Dot(d);
  const double qc = as.Dot(as) - 1.0;
  const double disc = qb * qb - 4.0 * qa * qc;
  // A tangent line, coincident points and NaN all count as a miss, and entry and exit stay
  // untouched.
  if (!(disc > 0.0) || qa == 0.0) return false;
  const double s = std::sqrt(disc);
  const double u1 = (-qb - s) / (2.0 * qa);
  const double u2 = (-qb + s) / (2.0 * qa);
  entry = a + (b - a) * std::min(u1, u2);
  exit = a + (b - a) * std::max(u1, u2);
  return true;
}

void VEllipsoid::Cut(const VWrapVector& a, const VWrapVector& b, VWrapVector& f,
                     VWrapVector& g) const {
  if (!IntersectLine(a, b, f, g)) {
    f = a;
    g = b;
  }
}

double VEllipsoid::GeodesicPoint(const VWrapVector& f, const VWrapVector& g, VWrapVector& k,
                                 VWrapVector& m) const {
  const VWrapVector r = (g - f).Normalised();
  VWrapVector mid = (f + g) * 0.5;
  // k arrives as the wanted side; the summed end normals replace it, flipped if they point the
  // other way.
  VWrapVector d = NormalAt(f) + NormalAt(g);
  if (d.Length() < kGeodesicSearchLimit || std::fabs(d.Dot(k)) < kGeodesicSearchLimit)
    d = k;
  else if (d.Dot(k) < 0)
    d = -d;
  k = d.Normalised();

  VWrapVector entry;
  m = mid;
  if (IntersectLine(mid, mid + k, entry, m) == false) m = mid;
  VWrapVector l = NormalAt(m).Normalised();
  if (k.Dot(l) < 0) l = -l;
  double factor = 1.0;
  double previous_move = 1e30;
  VWrapVector kept_mid = mid;
  VWrapVector kept_k = k;
  // Done when the search direction is parallel to the surface normal at m, within the limit.
  for (int i = 0; i < kMaxInnerSteps && std::fabs(1.0 - k.Dot(l)) > kTangencyLimit; ++i) {
    VWrapVector exit;
    if (!IntersectLine(mid, mid + k, entry, exit)) {
      // The ray left the body: go halfway back to the last foot that hit, with its direction.
      mid = (mid + kept_mid) * 0.5;
      k = kept_k;
      continue;
    }
    kept_mid = mid;
    kept_k = k;
    m = exit;
    l = NormalAt(m).Normalised();
    const VWrapVector e = m - mid;
    const double kl = l.Dot(r);
    const double denominator = 1.0 - kl * kl;
    // Moves the foot along the chord to where the normal line through m passes closest to it.
    const double move = denominator > 0 ? (e.Dot(r) - e.Dot(l) * kl) / denominator : 0.0;
    // A growing move cuts the step to a quarter; otherwise it doubles back up to full length.
    if (previous_move < move)
      factor *= 0.25;
    else if (factor < 1.0)
      factor *= 2.0;
    previous_move = move;
    mid += r * (move * factor);
    // Only the part of the normal square to the chord is kept, so k stays perpendicular to r.
    const VWrapVector across = l - r * l.Dot(r);
    if (across.SquaredLength() > 0) k = across.Normalised();
  }
  return (m - mid).Length();
}

bool VEllipsoid::ComputeGeodesic(const VWrapVector& p, const VWrapVector& q) {
  const VWrapVector c0 = p.Cross(q);
  const VWrapVector d = q - p;
  const VWrapVector k = constraint_.Cross(d);
  // The constraint point sets the plane and the side. With p = (-2, 1, 0), q = (2, 1, 0) and
  // constraint (0, -1, 0), c0 has z = -4 and k has z = 4, so the path goes the long way.
  if (k.Length() > tolerance_) {
    long_way_ = c0.Length() > tolerance_ && c0.Dot(k) < 0;
    plane_normal_ = k;
  } else {
    // Without a usable constraint the plane of the previous call is kept, then made to contain the
    // new chord.
    if (!plane_set_) plane_normal_ = c0.Length() > tolerance_ ? c0 : SmallestAxis(constraint_);
    if (d.SquaredLength() > 0)
      plane_normal_ = plane_normal_ - d * (plane_normal_.Dot(d) / d.Dot(d));
  }
  plane_normal_ = plane_normal_.Normalised();
  plane_set_ = true;
  // The long way round bends even when the straight line misses the body, so only the short way
  // needs a hit.
  if (!long_way_) {
    VWrapVector entry, exit;
    wrapped_ = IntersectLine(p, q, entry, exit);
  }
  if (!long_way_ && !wrapped_) {
    interior_.clear();
    return false;
  }

  // The chain from p to q: a first surface point between them, then passes that move every
  // inner point onto the geodesic point between its neighbours, add points where neighbouring
  // normals turn by more than the base angle, and add a point at an end whose chord enters the
  // body, until a pass changes nothing.
  VWrapVector normal = plane_normal_;
  // Carries the winding normal from one call to the next through the captured variable, so the
  // order of calls matters; plane_normal_ itself does not change.
  auto between = [&](const VWrapVector& a, const VWrapVector& b) {
    VWrapVector f, g;
    Cut(a, b, f, g);
    VWrapVector dir = (g - f).Cross(normal);
    VWrapVector m;
    GeodesicPoint(f, g, dir, m);
    const VWrapVector renewed = dir.Cross(g - f);
    if (renewed.SquaredLength() > 0) normal = renewed.Normalised();
    return m;
  };
  std::vector<VWrapVector> chain = {p, between(p, q), q};
  auto unit_normal = [&](const VWrapVector& x) { return NormalAt(x).Normalised(); };

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    // Points are updated in place, so alternating the direction lets a move spread towards both
    // ends.
    const bool forward = pass % 2 == 0;
    const size_t inner = chain.size() - 2;
    for (size_t step = 0; step < inner; ++step) {
      const size_t i = forward ? 1 + step : chain.size() - 2 - step;
      const VWrapVector m = between(chain[i - 1], chain[i + 1]);
      if ((m - chain[i]).Length() > tolerance_) changed = true;
      chain[i] = m;
    }
    if (chain.size() < kMaxChainPoints) {
      for (size_t i = 1; i + 2 < chain.size() && chain.size() < kMaxChainPoints; ++i) {
        // The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
        const double turn =
            std::acos(std::clamp(unit_normal(chain[i]).Dot(unit_normal(chain[i + 1])), -1.0, 1.0));
        if (turn <= kBaseAngle) continue;
        chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     between(chain[i], chain[i + 1]));
        changed = true;
        // Steps over the new point, so a gap is split at most once per pass.
        ++i;
      }
    }
    // A chord that reaches the first surface point along its outward normal has come through the
    // body.
    if (chain.size() < kMaxChainPoints &&
        (chain[1] - chain[0]).Normalised().Dot(unit_normal(chain[1])) > kTangencyLimit) {
      chain.insert(chain.begin() + 1, between(chain[0], chain[1]));
      changed = true;
    }
    // Taken after the possible insertion at the front, which shifts the end.
    const size_t last = chain.size() - 1;
    if (chain.size() < kMaxChainPoints &&
        -(chain[last] - chain[last - 1]).Normalised().Dot(unit_normal(chain[last - 1])) >
            kTangencyLimit) {
      chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(last),
                   between(chain[last - 1], chain[last]));
      changed = true;
    }
    if (!changed) break;
  }

  // A step that turns back by more than a right angle means no real bend, as when the infinite
  // line meets the body only beyond q.
  for (size_t i = 0; i + 2 < chain.size(); ++i) {
    if ((chain[i + 1] - chain[i]).Dot(chain[i + 2] - chain[i + 1]) < 0) {
      wrapped_ = false;
      interior_.clear();
      return false;
    }
  }
  interior_.assign(chain.begin() + 1, chain.end() - 1);
  wrapped_ = true;
  return true;
}

bool VEllipsoid::Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
                      double& length) {
  if (!IsActive()) return false;
  const VWrapVector p = GlobalToLocal(start);
  const VWrapVector q = GlobalToLocal(end);
  // Reset here because ComputeGeodesic leaves the flag alone until its end when going the long
  // way.
  wrapped_ = false;
  if (!(Implicit(p) > 0 && Implicit(q) > 0 && ComputeGeodesic(p, q)))
    return Straight(start, end, path, length);
  path.clear();
  for (const VWrapVector& point : interior_) Append(path, point);
  // Sums straight chords, not arcs. On success interior_ holds at least one point, since the chain
  // starts with one and only grows.
  length = (path.front().Position() - start).Length() + (end - path.back().Position()).Length();
  for (size_t i = 1; i < path.size(); ++i)
    length += (path[i].Position() - path[i - 1].Position()).Length();
  wrapped_ = true;
  plane_set_ = true;
  return true;
}
