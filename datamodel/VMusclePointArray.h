#pragma once
// An ordered array of named muscle points in base units. A copy carries the points with status 3
// and the default unit; the elements' own units and statuses are not stored.
// Record: i32 count, then x, y, z and the name per point.

#include <cstdint>
#include <string>

#include "datamodel/VMusclePointType.h"
#include "datamodel/VPointArray.h"

class VMusclePointArray : public VPointArray<VMusclePointArray, VMusclePointType> {
 public:
  static const std::string& TypeName();

  // `count` default muscle points, unset.
  explicit VMusclePointArray(int32_t count = 0) : VPointArray(count) {}
  VMusclePointArray(const VMusclePointArray& other) = default;
  VMusclePointArray& operator=(const VMusclePointArray&) = default;
  // The other value's AsVMusclePointArray.
  explicit VMusclePointArray(const VType& other);

  // The points without their names, status 3, default unit.
  VVectorArray AsVVectorArray() const override;
  VMusclePointArray AsVMusclePointArray() const override;

 private:
  friend class VPointArray<VMusclePointArray, VMusclePointType>;
  static VMusclePointArray Converted(const VType& other);
  static void WritePoint(VObjectStreamer& stream, const VMusclePointType& point);
  static void ReadPoint(VObjectStreamer& stream, VMusclePointType& point);
};

extern template class VPointArray<VMusclePointArray, VMusclePointType>;
