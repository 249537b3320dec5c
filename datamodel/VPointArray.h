#pragma once
// An ordered array of points in base units, the storage of VVectorArray (plain points) and
// VMusclePointArray (named muscle points). A copy carries the points with status 3 and the
// default unit; the points' own units and statuses are not stored.
//
// `Array` is the derived class. It names the value type (static TypeName), converts another
// value to itself (static Converted) and reads and writes one point of its record (static
// ReadPoint, WritePoint). The record is an i32 count, then each point's record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VType.h"

template <typename Array, typename Point>
class VPointArray : public VType {
 public:
  const std::vector<Point>& GetPoints() const { return points_; }
  std::vector<Point>& GetPoints() { return points_; }
  int32_t GetSize() const { return static_cast<int32_t>(points_.size()); }
  // A negative count empties the array.
  void SetSize(int32_t count);
  Point& operator[](int32_t i) { return points_.at(static_cast<size_t>(i)); }
  const Point& operator[](int32_t i) const { return points_.at(static_cast<size_t>(i)); }

  const std::string& GetTypeName() const override { return Array::TypeName(); }
  std::unique_ptr<VType> Clone() const override;
  void Assign(const VType& other) override;
  void WriteValue(VObjectStreamer& stream) const override;
  // A negative count is a damaged record; storage grows with the points read, so that a count
  // larger than the file runs into the file's end instead of asking for the memory at once.
  void ReadValue(VObjectStreamer& stream) override;

 protected:
  // `count` default points, unset.
  explicit VPointArray(int32_t count) { SetSize(count); }
  VPointArray(const VPointArray& other);
  VPointArray& operator=(const VPointArray&) = default;
  ~VPointArray() override = default;

 private:
  std::vector<Point> points_;
};
