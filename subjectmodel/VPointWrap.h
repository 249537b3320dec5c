#pragma once
// A via point: the muscle path always passes through the pose's origin while the object is
// active.

#include "subjectmodel/VWrapObject.h"

class VPointWrap : public VWrapObject {
 public:
  VPointWrap() = default;
  void SetDimensions(double, double, double) override {}
  bool GetPoint(const VWrapVector& start, const VWrapVector& end, VWrapPathPoint& point) override;
  bool Wrap(const VWrapVector& start, const VWrapVector& end, VWrapPath& path,
            double& length) override;
  bool IsPoint() const override { return true; }
  double Implicit(const VWrapVector&) const override { return 0.0; }
  double ProjectToSurface(const VWrapVector&, VWrapVector&) override { return 0.0; }
  bool IntersectLine(const VWrapVector&, const VWrapVector&, VWrapVector&,
                     VWrapVector&) const override {
    return false;
  }

 private:
  VWrapVector local_;
};
