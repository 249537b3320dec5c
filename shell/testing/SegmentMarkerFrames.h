#pragma once
// A point of a model's segment placed in the laboratory by the segment's four markers in a trial,
// named as the walk's marker set names them (the prefix and "O", "A", "L", "P"): the markers make
// a frame with its origin at O and its axes towards A, L and P, each axis one O-to-P long, and
// the point, given in metres in the segment's frame, is taken in lengths of the segment's size
// (metres). False when a marker is missing or has no value at the frame.

#include <cmath>
#include <cstdint>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "datamodel/VVector.h"
#include "foundation/C3Vector.h"

namespace shell::testing {

inline double SquaredDistance(const C3Vector& a, const C3Vector& b) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return sum;
}

inline bool SegmentPointAt(VTreeNode& subject, const std::string& prefix, const C3Vector& point,
                           double size, int32_t frame, C3Vector& out) {
  C3Vector at[4];
  const char* ends[] = {"O", "A", "L", "P"};
  for (int i = 0; i < 4; ++i) {
    VData* marker = subject.FindData(prefix + ends[i], false, true);
    if (!marker) return false;
    const VType& value = marker->GetValueAt(frame);
    if (!value.IsSet()) return false;
    at[i] = value.AsVVector().GetVector();
  }
  const double length = std::sqrt(SquaredDistance(at[3], at[0]));
  out = at[0];
  for (int axis = 0; axis < 3; ++axis) {
    const C3Vector& towards = at[axis + 1];
    const double stretch = length / std::sqrt(SquaredDistance(towards, at[0]));
    for (int k = 0; k < 3; ++k) out[k] += (towards[k] - at[0][k]) * stretch * point[axis] / size;
  }
  return true;
}

}  // namespace shell::testing
