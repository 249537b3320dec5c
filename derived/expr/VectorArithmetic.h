#pragma once
// The few operations on plain 3-D vectors that the expression language computes with.

#include "foundation/C3Vector.h"
#include "foundation/C3VectorMath.h"

namespace expr_math {

using c3math::Add;
using c3math::Cross;
using c3math::Dot;
using c3math::Scaled;
using c3math::Subtract;

// Divided by its length; a zero vector gives NaN coordinates.
inline C3Vector Normalised(const C3Vector& a) {
  C3Vector unit = a;
  unit.Normalise();
  return unit;
}

}  // namespace expr_math
