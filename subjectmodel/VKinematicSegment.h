#pragma once
// The segment part of a kinematic model carried by the data objects that stand for a body
// segment (a live segment of the motion-capture stream among them): the corners of the segment's
// bounding box, in metres, as vectors without unit.
//
// User-interface thread only.

#include "datamodel/VVector.h"

class VKinematicSegment {
public:
  VKinematicSegment() = default;
  virtual ~VKinematicSegment() = default;

  void SetBounds(const VVector &minimum, const VVector &maximum) {
    bounds_minimum_ = minimum;
    bounds_maximum_ = maximum;
  }
  const VVector &GetBoundsMinimum() const { return bounds_minimum_; }
  const VVector &GetBoundsMaximum() const { return bounds_maximum_; }

private:
  VVector bounds_minimum_;
  VVector bounds_maximum_;
};
