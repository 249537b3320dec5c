#pragma once
// The units of the kinematic model and the copy rules its mix-ins share: a getter copies a
// Gaussian's mean and spread (or a plain value through assignment) and then the member's unit;
// a Gaussian setter copies mean and spread, or pools the estimate in when asked to fuse.

#include "datamodel/VType.h"

class VUnit;

namespace kinematic_units {

VUnit* Metres();
VUnit* Radians();
VUnit* Kilograms();

// Mean and spread, then the unit of the member; the target's observations stay.
template <typename Gaussian>
void CopyGaussian(const Gaussian& member, Gaussian& target) {
  target.AssignGaussian(member);
  target.SetUnit(member.GetUnit());
}

// With fuse the value is pooled into the member; without, mean and spread are copied.
template <typename Gaussian>
void SetGaussian(Gaussian& member, const Gaussian& value, bool fuse) {
  if (fuse) {
    member.Combine(value);
  } else {
    member.AssignGaussian(value);
  }
}

// The member through the target's assignment, then the member's unit.
inline void CopyValue(const VType& member, VType& target) {
  target.Assign(member);
  target.SetUnit(member.GetUnit());
}

}  // namespace kinematic_units
