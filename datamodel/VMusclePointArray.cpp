#include "datamodel/VMusclePointArray.h"

#include <algorithm>

#include "datamodel/VVectorArray.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {
// Room made ahead of a read; a damaged count larger than the file runs into the file's end
// instead of asking for the memory at once.
constexpr int32_t kReserveLimit = 4096;
}  // namespace

const std::string& VMusclePointArray::TypeName() {
  static const std::string name = "musclepointarray";
  return name;
}

VMusclePointArray::VMusclePointArray(int32_t count) { SetSize(count); }

VMusclePointArray::VMusclePointArray(const VMusclePointArray& other)
    : VType(nullptr, kStatusSet), points_(other.points_) {}

VMusclePointArray::VMusclePointArray(const VType& other) : VMusclePointArray() {
  const VMusclePointArray converted = other.AsVMusclePointArray();
  points_ = converted.points_;
  CopyHead(converted);
}

void VMusclePointArray::SetSize(int32_t count) {
  points_.resize(static_cast<size_t>(std::max(count, 0)));
}

std::unique_ptr<VType> VMusclePointArray::Clone() const {
  return std::make_unique<VMusclePointArray>(*this);
}

VVectorArray VMusclePointArray::AsVVectorArray() const {
  VVectorArray array(GetSize());
  for (int32_t i = 0; i < GetSize(); ++i) array[i] = points_[static_cast<size_t>(i)].GetVector();
  array.SetStatus(kStatusSet);
  return array;
}

VMusclePointArray VMusclePointArray::AsVMusclePointArray() const { return *this; }

void VMusclePointArray::Assign(const VType& other) {
  const VMusclePointArray converted = other.AsVMusclePointArray();
  points_ = converted.points_;
  CopyHead(converted);
}

void VMusclePointArray::WriteValue(VObjectStreamer& stream) const {
  stream.WriteLong(GetSize());
  for (const VMusclePointType& point : points_) point.WritePoint(stream);
}

void VMusclePointArray::ReadValue(VObjectStreamer& stream) {
  int32_t count = 0;
  stream.ReadLong(count);
  if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  points_.clear();
  points_.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t i = 0; i < count; ++i) {
    points_.emplace_back();
    points_.back().ReadPoint(stream);
  }
}
