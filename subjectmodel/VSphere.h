#pragma once
// A sphere of radius r about the pose's origin. A line that cuts it bends over the great circle
// in the plane of its ends and the centre (the short way), or around the far side when the
// constraint point lies outside the angle the ends make (the long way).

#include "subjectmodel/VWrapObject.h"

class VSphere : public VWrapObject {
 public:
  VSphere() = default;
  void SetDimensions(double d1, double, double) override { radius_ = d1; }
  bool Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
            double& length) override;
  double Implicit(const VWrapVector& p) const override;
  double ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) override;
  bool IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                     VWrapVector& exit) const override;

  double GetRadius() const { return radius_; }
  const VWrapVector& GetWindingNormal() const { return winding_; }

 private:
  double radius_ = 0.0;
  VWrapVector winding_;
};
