#pragma once
// An ellipsoid with semi-axes a, b, c along the pose's axes. A line that cuts it (or, by the
// constraint point, passes on the wrong side of it) bends over a geodesic found by relaxing a
// chain of surface points in the winding plane until no chord enters the body.

#include <vector>

#include "subjectmodel/VWrapObject.h"

class VEllipsoid : public VWrapObject {
 public:
  // Relaxation passes, inner steps of one geodesic point, and the most chain points kept.
  static constexpr int kMaxPasses = 200;
  static constexpr int kMaxInnerSteps = 50;
  static constexpr size_t kMaxChainPoints = 256;

  VEllipsoid() = default;
  void SetDimensions(double d1, double d2, double d3) override;
  bool Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
            double& length) override;
  double Implicit(const VWrapVector& p) const override;
  // The nearest surface point, by a Brent minimisation along the outward normal.
  double ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) override;
  bool IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                     VWrapVector& exit) const override;

  // The diagonal of the Hessian of the surface's quadratic form: 2/a^2, 2/b^2, 2/c^2.
  VWrapVector GetHessian() const;
  // 2 (x/a^2, y/b^2, z/c^2) / rho, rho the length of (x/a, y/b, z/c).
  VWrapVector NormalAt(const VWrapVector& p) const;
  // The surface point between two surface points F and G, sought along direction k (updated);
  // returns its distance from the chord's foot.
  double GeodesicPoint(const VWrapVector& f, const VWrapVector& g, VWrapVector& k,
                       VWrapVector& m) const;
  // The interior points of the geodesic between two local points outside the surface; false
  // when the line does not need to bend.
  bool ComputeGeodesic(const VWrapVector& p, const VWrapVector& q);

  const std::vector<VWrapVector>& GetInteriorPoints() const { return interior_; }
  const VWrapVector& GetPlaneNormal() const { return plane_normal_; }

 private:
  double Rho(const VWrapVector& p) const;
  // The entry and exit of the line a b, or a and b themselves when it misses.
  void Cut(const VWrapVector& a, const VWrapVector& b, VWrapVector& f, VWrapVector& g) const;

  VWrapVector axes_{1, 1, 1};
  double tolerance_ = 1e-4 * std::sqrt(3.0);
  VWrapVector plane_normal_;
  std::vector<VWrapVector> interior_;
};
