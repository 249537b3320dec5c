#pragma once
// The model data of one rigid body segment of a subject's kinematic model, carried by the model
// segment node and by the live segment of the motion-capture stream: size, position and
// orientation (a rotation vector: axis times angle) as Gaussian estimates, the bounds of the
// segment's box, mass, mass centre, inertia and the colour it is drawn in (red, green, blue,
// 0 to 255).
//
// Lengths are held in metres, angles in radians, the mass in kilograms. While a model sits in a
// report the lengths are normalised: the position in units of the parent segment's size, the
// bounds, mass centre and inertia in units of the segment's own size (VDataCharacter converts).
//
// Getters copy into the caller's value: a Gaussian's mean and spread (not its pooled
// observations) and then the member's unit; a plain value through the caller's assignment, then
// the member's unit. A Gaussian setter with fuse false copies mean and spread and keeps the
// member's unit, status and observations; with fuse true it pools the given estimate into the
// member (VGaussianScalar::Combine). Plain setters assign through the member's assignment.
//
// Data only: no notification, no record of its own. User-interface thread only.

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"

class VKinematicSegment {
 public:
  VKinematicSegment();
  VKinematicSegment(const VKinematicSegment&) = default;
  // Every field of the other segment's model data.
  VKinematicSegment& operator=(const VKinematicSegment&) = default;
  virtual ~VKinematicSegment();

  void GetSize(VDoubleGaussian& size) const;
  void SetSize(const VDoubleGaussian& size, bool fuse);
  void GetPosition(VVectorGaussian& position) const;
  void SetPosition(const VVectorGaussian& position, bool fuse);
  // Starts the pooled observations of the size and the position again from their means, as
  // VGaussianScalar::ResetSamples does; a setter leaves them as they were.
  void ResetSizeAndPositionSamples();
  void GetOrientation(VVectorGaussian& orientation) const;
  void SetOrientation(const VVectorGaussian& orientation, bool fuse);
  void GetBounds(VVector& minimum, VVector& maximum) const;
  void SetBounds(const VVector& minimum, const VVector& maximum);
  void GetMass(VDouble& mass) const;
  void SetMass(const VDouble& mass);
  void GetMassCentre(VVector& centre) const;
  void SetMassCentre(const VVector& centre);
  void GetInertia(VVector& inertia) const;
  void SetInertia(const VVector& inertia);
  // Red, green, blue; the colour alone, without unit.
  void GetColour(VVector& colour) const;
  void SetColour(const VVector& colour);

  // The members themselves, for readers that need no copy.
  const VDoubleGaussian& GetSizeRef() const { return size_; }
  const VVectorGaussian& GetPositionRef() const { return position_; }
  const VVectorGaussian& GetOrientationRef() const { return orientation_; }
  const VVector& GetBoundsMinimum() const { return bounds_minimum_; }
  const VVector& GetBoundsMaximum() const { return bounds_maximum_; }

 protected:
  VDoubleGaussian size_;
  VVectorGaussian position_;
  VVectorGaussian orientation_;
  VVector bounds_minimum_;
  VVector bounds_maximum_;
  VDouble mass_;
  VVector mass_centre_;
  VVector inertia_;
  VVector colour_;
};

// Red, green and blue of a colour value with red in its lowest byte, as a vector.
VVector ColourToVector(uint32_t colour);
