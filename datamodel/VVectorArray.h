#pragma once
// An ordered array of points in base units: muscle paths and similar polylines.
// A copy carries the points with status 3 and the default unit.
// Record: i32 count, then x, y, z as doubles per point.

#include <cstdint>
#include <string>

#include "datamodel/VPointArray.h"
#include "foundation/C3Vector.h"

class VVectorArray : public VPointArray<VVectorArray, C3Vector> {
 public:
  static const std::string& TypeName();

  // `count` points (0,0,0), unset.
  explicit VVectorArray(int32_t count = 0) : VPointArray(count) {}
  VVectorArray(const VVectorArray& other) = default;
  VVectorArray& operator=(const VVectorArray&) = default;
  // The other value's AsVVectorArray.
  explicit VVectorArray(const VType& other);

  VVectorArray AsVVectorArray() const override;

 private:
  friend class VPointArray<VVectorArray, C3Vector>;
  static VVectorArray Converted(const VType& other);
  static void WritePoint(VObjectStreamer& stream, const C3Vector& point);
  static void ReadPoint(VObjectStreamer& stream, C3Vector& point);
};

extern template class VPointArray<VVectorArray, C3Vector>;
