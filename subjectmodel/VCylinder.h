#pragma once
// An infinite cylinder of radius r along the pose's z axis (the length only serves display). A
// line that cuts it bends over a helix that climbs uniformly along the unrolled route, the short
// way or, by the constraint point, the long way round.

#include "subjectmodel/VWrapObject.h"

class VCylinder : public VWrapObject {
 public:
  VCylinder() = default;
  void SetDimensions(double d1, double, double d3) override {
    radius_ = d1;
    length_ = d3;
  }
  bool Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
            double& length) override;
  double Implicit(const VWrapVector& p) const override;
  double ProjectToSurface(const VWrapVector& p, VWrapVector& on_surface) override;
  bool IntersectLine(const VWrapVector& a, const VWrapVector& b, VWrapVector& entry,
                     VWrapVector& exit) const override;

  double GetRadius() const { return radius_; }
  double GetLength() const { return length_; }
  const VWrapVector& GetWindingAxis() const { return axis_; }

 private:
  double radius_ = 0.0;
  double length_ = 0.0;
  VWrapVector axis_{0, 0, 1};
};
