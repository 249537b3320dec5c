#pragma once
// Turns one value of a data node into the number that a spline function fits (the muscle kinds
// turn a muscle's path into its length). Precompute of VDataFunctionWithDifferential passes
// every value of its input through one.

#include "datamodel/VDouble.h"

class VType;

class VTypePredicate {
 public:
  virtual ~VTypePredicate() = default;
  // The number to fit; a result without value leaves the frame out of the fit.
  virtual VDouble Convert(const VType& value) const = 0;
};
