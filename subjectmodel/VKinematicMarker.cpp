/*
 * Creates a marker in the preference colour and passes its estimated position in and out through
 * the shared unit helpers; the colour is copied by component.
 */
#include "subjectmodel/VKinematicMarker.h"

#include "prefstore/VPreferences.h"
#include "subjectmodel/VKinematicModelUnits.h"
#include "subjectmodel/VKinematicSegment.h"

VKinematicMarker::VKinematicMarker()
    : colour_(ColourToVector(VPreferences::Instance().marker_colour)) {
  position_.SetUnit(kinematic_units::Metres());
}

VKinematicMarker::~VKinematicMarker() = default;

void VKinematicMarker::GetPosition(VVectorGaussian& position) const {
  kinematic_units::CopyGaussian(position_, position);
}

void VKinematicMarker::SetPosition(const VVectorGaussian& position, bool fuse) {
  kinematic_units::SetGaussian(position_, position, fuse);
}

// Writes x, y and z and leaves the rest of the caller's vector alone.
void VKinematicMarker::GetColour(VVector& colour) const {
  colour.x = colour_.x;
  colour.y = colour_.y;
  colour.z = colour_.z;
}

void VKinematicMarker::SetColour(const VVector& colour) {
  colour_.x = colour.x;
  colour_.y = colour.y;
  colour_.z = colour.z;
}
