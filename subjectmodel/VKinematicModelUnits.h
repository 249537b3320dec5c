#pragma once
// The units of the kinematic model and the copy rules its mix-ins share: a getter copies a
// Gaussian's mean and spread (or a plain value through assignment) and then the member's unit;
// a Gaussian setter copies mean and spread, or pools the estimate in when asked to fuse.

#include "datamodel/VType.h"

class VData;
class VUnit;

namespace kinematic_units {

VUnit* Metres();
VUnit* Radians();
VUnit* Kilograms();

// Muscle points and wrap-object placements are held in lengths of their segment (they follow the
// segment's pose, whose axes carry its size), while model files and the editors give them in
// metres in the segment's frame. The factor between the two: the segment's size in metres, or 1
// for no segment, or one whose size is not a positive finite number.
double SegmentLength(const VData* segment);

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
