#pragma once
// An ordered array of points in base units: muscle paths and similar polylines.
// A copy carries the points with status 3 and the default unit.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VType.h"
#include "foundation/C3Vector.h"

class VVectorArray : public VType {
 public:
  static const std::string& TypeName();

  // `count` points (0,0,0), unset.
  explicit VVectorArray(int32_t count = 0);
  VVectorArray(const VVectorArray& other);
  VVectorArray& operator=(const VVectorArray&) = default;
  // The other value's AsVVectorArray.
  explicit VVectorArray(const VType& other);

  const std::vector<C3Vector>& GetPoints() const { return points_; }
  std::vector<C3Vector>& GetPoints() { return points_; }
  int32_t GetSize() const { return static_cast<int32_t>(points_.size()); }
  void SetSize(int32_t count);
  C3Vector& operator[](int32_t i) { return points_.at(static_cast<size_t>(i)); }
  const C3Vector& operator[](int32_t i) const { return points_.at(static_cast<size_t>(i)); }

  const std::string& GetTypeName() const override { return TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  VVectorArray AsVVectorArray() const override;
  void Assign(const VType& other) override;
  // i32 count, then x, y, z per point.
  void WriteValue(VObjectStreamer& stream) const override;
  void ReadValue(VObjectStreamer& stream) override;

 private:
  std::vector<C3Vector> points_;
};
