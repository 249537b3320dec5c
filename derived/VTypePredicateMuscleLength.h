#pragma once
// Reads a value as a muscle path and gives its length: the number the muscle velocity and force
// functions fit their splines to.

#include "derived/VTypePredicate.h"

class VMusclePointArray;

class VTypePredicateMuscleLength : public VTypePredicate {
 public:
  // The path length in the value's unit; no value when the value holds no path.
  VDouble Convert(const VType& value) const override;

  // The sum of the distances between consecutive points; 0 for fewer than two points.
  static double PathLength(const VMusclePointArray& path);
};
