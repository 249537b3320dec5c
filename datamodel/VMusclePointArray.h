#pragma once
// An ordered array of named muscle points in base units. A copy carries the points with status 3
// and the default unit; the elements' own units and statuses are not stored.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VMusclePointType.h"
#include "datamodel/VType.h"

class VMusclePointArray : public VType {
 public:
  static const std::string& TypeName();

  // `count` default muscle points, unset.
  explicit VMusclePointArray(int32_t count = 0);
  VMusclePointArray(const VMusclePointArray& other);
  VMusclePointArray& operator=(const VMusclePointArray&) = default;
  // The other value's AsVMusclePointArray.
  explicit VMusclePointArray(const VType& other);

  const std::vector<VMusclePointType>& GetPoints() const { return points_; }
  std::vector<VMusclePointType>& GetPoints() { return points_; }
  int32_t GetSize() const { return static_cast<int32_t>(points_.size()); }
  void SetSize(int32_t count);
  VMusclePointType& operator[](int32_t i) { return points_.at(static_cast<size_t>(i)); }
  const VMusclePointType& operator[](int32_t i) const { return points_.at(static_cast<size_t>(i)); }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  // The points without their names, status 3, default unit.
  VVectorArray AsVVectorArray() const override;
  VMusclePointArray AsVMusclePointArray() const override;
  void Assign(const VType& other) override;
  // i32 count, then x, y, z and the name per point.
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  std::vector<VMusclePointType> points_;
};
