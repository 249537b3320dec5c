#pragma once
// The model data of a model marker fixed in a segment: its position in the segment as a
// Gaussian estimate (metres; normalised to the segment's size while the model sits in a
// report), its radius and its colour (red, green, blue, 0 to 255).
//
// Getters and setters follow VKinematicSegment's rules. Data only: no notification, no record of
// its own. User-interface thread only.

#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"

class VKinematicMarker {
 public:
  // Metres: half of the default marker diameter of 25 mm.
  static constexpr double kDefaultRadius = 0.0125;

  // Unknown position in "m", radius 0.0125 m, the preference "Marker Color".
  VKinematicMarker();
  VKinematicMarker(const VKinematicMarker&) = default;
  VKinematicMarker& operator=(const VKinematicMarker&) = default;
  virtual ~VKinematicMarker();

  void GetPosition(VVectorGaussian& position) const;
  void SetPosition(const VVectorGaussian& position, bool fuse);
  // Starts the position's pooled observations again from its mean.
  void ResetPositionSamples() { position_.ResetSamples(); }
  double GetRadius() const { return radius_; }
  void SetRadius(double radius) { radius_ = radius; }
  void GetColour(VVector& colour) const;
  void SetColour(const VVector& colour);

  const VVectorGaussian& GetPositionRef() const { return position_; }

 protected:
  VVectorGaussian position_;
  double radius_ = kDefaultRadius;
  VVector colour_;
};
