/*
 * Handles three vectors as one value. The triple has a status of its own beside those of its
 * vectors, so building or parsing it sets both levels. Conversions from other kinds go through
 * AsVVectorTriple and end in AssignVectorTriple.
 */
#include "datamodel/VVectorTriple.h"

#include "datamodel/VString.h"
#include "units/VUnitManager.h"

const std::string& VVectorTriple::TypeName() {
  static const std::string name = "vectortriple";
  return name;
}

VVectorTriple::VVectorTriple(const C3Vector (&vectors)[3]) : VType(nullptr, kStatusSet) {
  for (int i = 0; i < 3; ++i) vectors_[i] = VVector(vectors[i]);
}

VVectorTriple::VVectorTriple(const VVector& v0, const VVector& v1, const VVector& v2)
    : VType(nullptr, kStatusSet), vectors_{v0, v1, v2} {}

VVectorTriple::VVectorTriple(const VType& other) : VVectorTriple() {
  AssignVectorTriple(other.AsVVectorTriple());
}

VVector& VVectorTriple::GetAt(int i) { return vectors_[i >= 0 && i <= 2 ? i : 0]; }
const VVector& VVectorTriple::GetAt(int i) const { return vectors_[i >= 0 && i <= 2 ? i : 0]; }

// With force.z 800, moment (40, -80, 0) and origin (0, 0, 0), dx is -80 / 800 = -0.1 and dy is 40
// / 800 = 0.05. A zero force.z skips the division, and the result is the origin itself.
VVector VVectorTriple::GetForcePoint() const {
  const VVector& force = vectors_[0];
  const VVector& moment = vectors_[1];
  const VVector& origin = vectors_[2];
  double dx = 0.0;
  double dy = 0.0;
  if (force.z != 0.0) {
    dx = moment.y / force.z;
    dy = moment.x / force.z;
  }
  return VVector(origin.x + dx, origin.y + dy, origin.z, origin.GetUnit());
}

std::unique_ptr<VType> VVectorTriple::Clone() const {
  return std::make_unique<VVectorTriple>(*this);
}

VUnit* VVectorTriple::GetUnit(int component) const {
  if (component < 0 || component > 2) return nullptr;
  return vectors_[component].GetUnit();
}

void VVectorTriple::SetUnit(VUnit* unit, int component) {
  if (component < 0 || component > 2) return;
  vectors_[component].SetUnit(unit);
}

// Both vectors are parsed from the same source object, vector 0 first. The origin is not taken
// from the text, so one held before the call is lost.
void VVectorTriple::Parse(VString& source) {
  vectors_[0].Parse(source);
  vectors_[1].Parse(source);
  vectors_[2] = VVector(0.0, 0.0, 0.0, VUnitManager::Instance().FindUnit("m"));
  SetStatus(kStatusSet);
}

VVectorTriple VVectorTriple::AsVVectorTriple() const { return *this; }

void VVectorTriple::Assign(const VType& other) { AssignVectorTriple(other.AsVVectorTriple()); }

VType& VVectorTriple::AssignVectorTriple(const VVectorTriple& triple) {
  for (int i = 0; i < 3; ++i) vectors_[i].AssignVector(triple.vectors_[i]);
  CopyHead(triple);
  return *this;
}

// Uses Write, not WriteValue, for each vector; ReadValue must stay paired with it through Read, in
// the same order.
void VVectorTriple::WriteValue(VObjectStreamer& stream) const {
  for (const VVector& vector : vectors_) vector.Write(stream);
}

void VVectorTriple::ReadValue(VObjectStreamer& stream) {
  for (VVector& vector : vectors_) vector.Read(stream);
}
