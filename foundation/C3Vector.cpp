/*
 * Computes the Euclidean length and scales a vector by it in place.
 */
#include "foundation/C3Vector.h"

#include <cmath>

void C3Vector::Normalise() {
  const double length = Length();
  x /= length;
  y /= length;
  z /= length;
}

double C3Vector::Length() const { return std::sqrt(x * x + y * y + z * z); }
