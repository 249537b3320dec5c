#pragma once
// What a data node that carries a body segment of a subject's kinematic model tells of it: the
// segment's mass and its mass centre in the segment's own coordinates. The whole-body centre of
// mass weighs the segments' mass centres by their masses.
//
// User-interface thread only.

class VDouble;
class VVector;

class VKinematicSegment {
 public:
  virtual ~VKinematicSegment() = default;

  // The mass in "kg".
  virtual void GetMass(VDouble& mass) const = 0;
  // The mass centre in "m", in the segment's coordinates.
  virtual void GetMassCentre(VVector& centre) const = 0;
};
