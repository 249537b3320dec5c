#pragma once
// String ids of the 3-D kinds beyond markers, sticks and segments: force plates with their force
// vectors and butterflies, object traces, centres of mass, muscles and wrap objects.

#include <cstdint>

namespace resources::ids {

// The force plate's information text and its "Forceplate" items.
inline constexpr uint32_t kForcePlateName = 52910;
inline constexpr uint32_t kForcePlateMenu = 51760;
inline constexpr uint32_t kForcePlateCommandButterfly = 32804;
inline constexpr uint32_t kForcePlateCommandForceVector = 32805;
inline constexpr uint32_t kForcePlateCommandHideButterflies = 32806;
inline constexpr uint32_t kForcePlateCommandShowForceVectors = 32807;
inline constexpr uint32_t kForcePlateCommandHideForceVectors = 32808;
inline constexpr uint32_t kForcePlateCommandShowButterflies = 32809;
inline constexpr uint32_t kForcePlateCommandMoment = 33382;
inline constexpr uint32_t kForcePlateCommandSetScale = 51778;  // the text of item 33153

// The object trace: the "Trace" item and the warning when a trace reaches its copy limit.
inline constexpr uint32_t kTraceCommand = 33038;
inline constexpr uint32_t kTraceLimitReached = 51761;

// The centre of mass: its information text and the "Plot Center of Mass" items.
inline constexpr uint32_t kMassCentreName = 51762;
inline constexpr uint32_t kMassCentrePlotMenu = 51763;
inline constexpr uint32_t kMassCentrePlotAll = 51764;
inline constexpr uint32_t kMassCentrePlotX = 51765;
inline constexpr uint32_t kMassCentrePlotY = 51766;
inline constexpr uint32_t kMassCentrePlotZ = 51767;
inline constexpr uint32_t kDistanceFromOrigin = 33376;
inline constexpr uint32_t kShowComponents = 51768;

// Muscles and wrap objects: their information texts and items.
inline constexpr uint32_t kMuscleName = 52945;
inline constexpr uint32_t kWrapObjectName = 52946;
inline constexpr uint32_t kWrapConstraintName = 52947;
inline constexpr uint32_t kWrapConstraintDirection = 52948;
inline constexpr uint32_t kMuscleOrigin = 52949;
inline constexpr uint32_t kMuscleInsertion = 52953;
inline constexpr uint32_t kMuscleWrapObjects = 52954;
inline constexpr uint32_t kMuscleMaxForce = 52955;
inline constexpr uint32_t kMusclePennationAngle = 52956;
inline constexpr uint32_t kMuscleOptimalLength = 52957;
inline constexpr uint32_t kMuscleMaxVelocity = 52958;
inline constexpr uint32_t kMuscleTendonSlackLength = 52959;
inline constexpr uint32_t kMuscleCommandShowWrapObjects = 33326;
inline constexpr uint32_t kWrapObjectCommandShowConstraint = 33334;

}  // namespace resources::ids
