#pragma once
// What a data node that carries a body segment of a subject's kinematic model tells of it (a
// live segment of the motion-capture stream among them): the segment's mass and its mass centre
// in the segment's own coordinates, which the whole-body centre of mass weighs, and the corners
// of the segment's bounding box in metres, as vectors without unit. A segment that knows no mass
// answers values without a value.
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"

class VKinematicSegment {
 public:
  VKinematicSegment() = default;
  virtual ~VKinematicSegment() = default;

  // The mass in "kg".
  virtual void GetMass(VDouble& mass) const { mass = VDouble(); }
  // The mass centre in "m", in the segment's coordinates.
  virtual void GetMassCentre(VVector& centre) const { centre = VVector(); }

  void SetBounds(const VVector& minimum, const VVector& maximum) {
    bounds_minimum_ = minimum;
    bounds_maximum_ = maximum;
  }
  const VVector& GetBoundsMinimum() const { return bounds_minimum_; }
  const VVector& GetBoundsMaximum() const { return bounds_maximum_; }

 private:
  VVector bounds_minimum_;
  VVector bounds_maximum_;
};
