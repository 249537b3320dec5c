/*
 * Holds the copying, conversion and streaming shared by the two point array types. Whatever
 * depends on the point goes through static calls on Array, while the loops and the count stay
 * here. The instantiations at the end supply the code to other files.
 */
#include "datamodel/VPointArray.h"

#include <algorithm>

#include "datamodel/VMusclePointArray.h"
#include "datamodel/VVectorArray.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {
// Room made ahead of a read.
constexpr int32_t kReserveLimit = 4096;
}  // namespace

template <typename Array, typename Point>
VPointArray<Array, Point>::VPointArray(const VPointArray& other)
    : VType(nullptr, kStatusSet), points_(other.points_) {}

template <typename Array, typename Point>
void VPointArray<Array, Point>::SetSize(int32_t count) {
  points_.resize(static_cast<size_t>(std::max(count, 0)));
}

template <typename Array, typename Point>
std::unique_ptr<VType> VPointArray<Array, Point>::Clone() const {
  return std::make_unique<Array>(static_cast<const Array&>(*this));
}

template <typename Array, typename Point>
void VPointArray<Array, Point>::Assign(const VType& other) {
  // Converting first leaves points_ untouched until the new points are complete, even when other
  // is this array.
  const Array converted = Array::Converted(other);
  points_ = converted.GetPoints();
  CopyHead(converted);
}

template <typename Array, typename Point>
void VPointArray<Array, Point>::WriteValue(VObjectStreamer& stream) const {
  stream.WriteLong(GetSize());
  for (const Point& point : points_) Array::WritePoint(stream, point);
}

template <typename Array, typename Point>
void VPointArray<Array, Point>::ReadValue(VObjectStreamer& stream) {
  int32_t count = 0;
  stream.ReadLong(count);
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  points_.clear();
  // A count of 1000000 reserves room for 4096 points; the vector grows past that as points are
  // read.
  points_.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t i = 0; i < count; ++i) {
    points_.emplace_back();
    Array::ReadPoint(stream, points_.back());
  }
}

// The bodies are out of the header, so another derived array needs its own line here to link.
template class VPointArray<VVectorArray, C3Vector>;
template class VPointArray<VMusclePointArray, VMusclePointType>;
