#include "datamodel/VVectorArray.h"

#include <algorithm>

#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {
// Room made ahead of a read; a damaged count larger than the file runs into the file's end
// instead of asking for the memory at once.
constexpr int32_t kReserveLimit = 4096;
}  // namespace

const std::string& VVectorArray::TypeName() {
  static const std::string name = "vectorarray";
  return name;
}

VVectorArray::VVectorArray(int32_t count) { SetSize(count); }

VVectorArray::VVectorArray(const VVectorArray& other)
    : VType(nullptr, kStatusSet), points_(other.points_) {}

VVectorArray::VVectorArray(const VType& other) : VVectorArray() {
  const VVectorArray converted = other.AsVVectorArray();
  points_ = converted.points_;
  CopyHead(converted);
}

void VVectorArray::SetSize(int32_t count) {
  points_.resize(static_cast<size_t>(std::max(count, 0)));
}

std::unique_ptr<VType> VVectorArray::Clone() const { return std::make_unique<VVectorArray>(*this); }

VVectorArray VVectorArray::AsVVectorArray() const { return *this; }

void VVectorArray::Assign(const VType& other) {
  const VVectorArray converted = other.AsVVectorArray();
  points_ = converted.points_;
  CopyHead(converted);
}

void VVectorArray::WriteValue(VObjectStreamer& stream) const {
  stream.WriteLong(GetSize());
  for (const C3Vector& point : points_) {
    stream.WriteDouble(point.x);
    stream.WriteDouble(point.y);
    stream.WriteDouble(point.z);
  }
}

void VVectorArray::ReadValue(VObjectStreamer& stream) {
  int32_t count = 0;
  stream.ReadLong(count);
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  points_.clear();
  points_.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t i = 0; i < count; ++i) {
    C3Vector point;
    stream.ReadDouble(point.x);
    stream.ReadDouble(point.y);
    stream.ReadDouble(point.z);
    points_.push_back(point);
  }
}
