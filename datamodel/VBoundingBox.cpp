/*
 * Holds an axis-aligned box as a minimum and a maximum corner that share the unit and the set
 * status kept by the VType base. Set orders two corners, Extend grows the box by one point, and
 * Union is built on Extend. The containment tests count the faces as inside and answer false for
 * an unset box.
 */
#include "datamodel/VBoundingBox.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

const std::string& VBoundingBox::TypeName() {
  static const std::string name = "boundingbox";
  return name;
}

// The base starts unset because Set may refuse: corners in different units leave the box unset.
VBoundingBox::VBoundingBox(const VVector& first, const VVector& second)
    : VType(first.GetUnit(), kStatusUnset) {
  Set(first, second);
}

VBoundingBox::VBoundingBox(const C3Vector& first, const C3Vector& second, VUnit* unit)
    : VType(unit, kStatusUnset) {
  Set(VVector(first, GetUnit()), VVector(second, GetUnit()));
}

VBoundingBox::VBoundingBox(const VType& other) : VBoundingBox() {
  AssignBoundingBox(other.AsVBoundingBox());
}

// A unit mismatch returns before anything changes. The corners may come in any order, since each
// axis is sorted separately: (5,0,2) and (1,3,2) give minimum (1,0,2) and maximum (5,3,2).
bool VBoundingBox::Set(const VVector& first, const VVector& second) {
  if (first.GetUnit() != second.GetUnit()) return false;
  SetUnit(first.GetUnit());
  for (int axis = 0; axis < 3; ++axis) {
    minimum_[axis] = std::min(first[axis], second[axis]);
    maximum_[axis] = std::max(first[axis], second[axis]);
  }
  if (!IsSet()) SetStatus(kStatusSet);
  return true;
}

void VBoundingBox::Extend(const VVector& vector) {
  // One NaN or infinite component discards the whole vector, so the corners never take a partial
  // point.
  if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z)) return;
  if (!IsSet()) {
    // The first point becomes both corners, because the stored corners of an unset box must not
    // count as points.
    minimum_ = maximum_ = vector.GetVector();
    SetStatus(kStatusSet);
    return;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (vector[axis] < minimum_[axis]) {
      minimum_[axis] = vector[axis];
    } else if (vector[axis] > maximum_[axis]) {
      maximum_[axis] = vector[axis];
    }
  }
  if (GetUnit() == VUnitManager::GetDefaultUnit()) SetUnit(vector.GetUnit());
}

VBoundingBox VBoundingBox::Union(const VBoundingBox& other) const {
  if (!IsSet()) return other;
  VBoundingBox box = *this;
  // An unset operand adds nothing; without this test its stored corners would stretch the result.
  if (other.IsSet()) {
    box.Extend(other.GetMinimum());
    box.Extend(other.GetMaximum());
  }
  return box;
}

// Boxes that don't overlap leave the minimum above the maximum: [0,1] and [2,3] on one axis give
// minimum 2 and maximum 1, a range no value passes in Contains.
VBoundingBox VBoundingBox::Intersection(const VBoundingBox& other) const {
  VBoundingBox box = *this;
  for (int axis = 0; axis < 3; ++axis) {
    box.minimum_[axis] = std::max(minimum_[axis], other.minimum_[axis]);
    box.maximum_[axis] = std::min(maximum_[axis], other.maximum_[axis]);
  }
  return box;
}

VVector VBoundingBox::GetMinimum() const { return VVector(minimum_, GetUnit()); }
VVector VBoundingBox::GetMaximum() const { return VVector(maximum_, GetUnit()); }

bool VBoundingBox::Contains(const VVector& vector) const {
  if (!IsSet() || GetUnit()->GetQuantityName() != vector.GetUnit()->GetQuantityName()) {
    return false;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (vector[axis] < minimum_[axis] || vector[axis] > maximum_[axis]) return false;
  }
  return true;
}

bool VBoundingBox::ContainsBox(const VBoundingBox& other) const {
  if (!IsSet() || GetUnit()->GetQuantityName() != other.GetUnit()->GetQuantityName()) {
    return false;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (other.minimum_[axis] < minimum_[axis] || other.maximum_[axis] > maximum_[axis]) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<VType> VBoundingBox::Clone() const { return std::make_unique<VBoundingBox>(*this); }

VBoundingBox VBoundingBox::AsVBoundingBox() const { return *this; }

void VBoundingBox::Assign(const VType& other) { AssignBoundingBox(other.AsVBoundingBox()); }

VType& VBoundingBox::AssignBoundingBox(const VBoundingBox& box) {
  *this = box;
  return *this;
}

void VBoundingBox::WriteValue(VObjectStreamer& stream) const {
  for (int axis = 0; axis < 3; ++axis) stream.WriteDouble(minimum_[axis]);
  for (int axis = 0; axis < 3; ++axis) stream.WriteDouble(maximum_[axis]);
}

// Reads the six numbers in the order WriteValue writes them, minimum corner first; change both
// together.
void VBoundingBox::ReadValue(VObjectStreamer& stream) {
  stream.Read(minimum_[0], minimum_[1], minimum_[2], maximum_[0], maximum_[1], maximum_[2]);
}
