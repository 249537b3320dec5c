/*
 * Builds marker sticks, with a given colour or the preferred one, and defines the character's
 * default construction and destruction.
 */
#include "subjectmodel/VKinematicCharacter.h"

#include <utility>

#include "prefstore/VPreferences.h"
#include "subjectmodel/VKinematicSegment.h"

// Reads the preference once, at construction; a later change leaves existing sticks as they are.
VMarkerStick::VMarkerStick(std::string marker1_name, std::string marker2_name)
    : VMarkerStick(std::move(marker1_name), std::move(marker2_name),
                   ColourToVector(VPreferences::Instance().stick_colour)) {}

VMarkerStick::VMarkerStick(std::string marker1_name, std::string marker2_name,
                           const VVector& stick_colour)
    : marker1(std::move(marker1_name)), marker2(std::move(marker2_name)), colour(stick_colour) {}

VKinematicCharacter::VKinematicCharacter() = default;

VKinematicCharacter::~VKinematicCharacter() = default;
