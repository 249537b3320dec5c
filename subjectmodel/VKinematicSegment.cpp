/*
 * Keeps one segment's values in fixed units and passes them in and out by copy, so callers never
 * get a writable reference to a member. Gaussian values go through the shared helpers in
 * kinematic_units, and plain ones through CopyValue and Assign; colour bypasses both. Nothing is
 * converted between normalised and absolute lengths here, so the caller must know which form the
 * segment is in.
 */
#include "subjectmodel/VKinematicSegment.h"

#include "prefstore/VPreferences.h"
#include "subjectmodel/VKinematicModelUnits.h"
#include "units/VUnitManager.h"

// The top byte is ignored: 0x00FF8040 gives red 64, green 128, blue 255.
VVector ColourToVector(uint32_t colour) {
  return VVector(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                 static_cast<int>((colour >> 16) & 0xff));
}

// The starting box is 0.2 wide in x and y and runs from 0 to 1 along z. The preferred colour is
// read once, so a later change of preference leaves existing segments as they are.
VKinematicSegment::VKinematicSegment()
    : bounds_minimum_(-0.1, -0.1, 0.0, kinematic_units::Metres()),
      bounds_maximum_(0.1, 0.1, 1.0, kinematic_units::Metres()),
      mass_(1e-12, kinematic_units::Kilograms()),
      mass_centre_(0.0, 0.0, 0.0, kinematic_units::Metres()),
      inertia_(0.0, 0.0, 0.0),
      colour_(ColourToVector(VPreferences::Instance().bone_segment_colour)) {
  // Needed before any setter runs, since replacing a Gaussian keeps the member's unit.
  size_.SetUnit(kinematic_units::Metres());
  position_.SetUnit(kinematic_units::Metres());
  orientation_.SetUnit(kinematic_units::Radians());
  // The tiny starting mass counts as set even if no caller assigns one.
  mass_.SetStatus(VType::kStatusSet);
}

VKinematicSegment::~VKinematicSegment() = default;

void VKinematicSegment::GetSize(VDoubleGaussian& size) const {
  kinematic_units::CopyGaussian(size_, size);
}

void VKinematicSegment::SetSize(const VDoubleGaussian& size, bool fuse) {
  kinematic_units::SetGaussian(size_, size, fuse);
}

void VKinematicSegment::GetPosition(VVectorGaussian& position) const {
  kinematic_units::CopyGaussian(position_, position);
}

void VKinematicSegment::SetPosition(const VVectorGaussian& position, bool fuse) {
  kinematic_units::SetGaussian(position_, position, fuse);
}

// Call this after replacing a value with fuse false if later fusing should start from the new
// mean. Orientation keeps its observations.
void VKinematicSegment::ResetSizeAndPositionSamples() {
  size_.ResetSamples();
  position_.ResetSamples();
}

void VKinematicSegment::GetOrientation(VVectorGaussian& orientation) const {
  kinematic_units::CopyGaussian(orientation_, orientation);
}

void VKinematicSegment::SetOrientation(const VVectorGaussian& orientation, bool fuse) {
  kinematic_units::SetGaussian(orientation_, orientation, fuse);
}

void VKinematicSegment::GetBounds(VVector& minimum, VVector& maximum) const {
  kinematic_units::CopyValue(bounds_minimum_, minimum);
  kinematic_units::CopyValue(bounds_maximum_, maximum);
}

// The corners are stored as given, neither compared nor sorted.
void VKinematicSegment::SetBounds(const VVector& minimum, const VVector& maximum) {
  bounds_minimum_.Assign(minimum);
  bounds_maximum_.Assign(maximum);
}

void VKinematicSegment::GetMass(VDouble& mass) const { kinematic_units::CopyValue(mass_, mass); }

void VKinematicSegment::SetMass(const VDouble& mass) { mass_.Assign(mass); }

void VKinematicSegment::GetMassCentre(VVector& centre) const {
  kinematic_units::CopyValue(mass_centre_, centre);
}

void VKinematicSegment::SetMassCentre(const VVector& centre) { mass_centre_.Assign(centre); }

void VKinematicSegment::GetInertia(VVector& inertia) const {
  kinematic_units::CopyValue(inertia_, inertia);
}

void VKinematicSegment::SetInertia(const VVector& inertia) { inertia_.Assign(inertia); }

void VKinematicSegment::GetColour(VVector& colour) const {
  colour.x = colour_.x;
  colour.y = colour_.y;
  colour.z = colour_.z;
}

// Components are not clamped, and the member's unit and status stay untouched.
void VKinematicSegment::SetColour(const VVector& colour) {
  colour_.x = colour.x;
  colour_.y = colour.y;
  colour_.z = colour.z;
}
