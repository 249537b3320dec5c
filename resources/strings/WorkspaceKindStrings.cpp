/*
 * Supplies the information texts and menu words of force plates, traces, mass centres, muscles and
 * wrap objects as one constant array, lent out by workspace_kind_strings(). The ids 33376 and
 * 33382 are also command numbers in WorkspaceEditStrings.h, whose own table has no text for them.
 * Keep those numbers equal in both headers, or the commands no longer match their words.
 */
#include "resources/strings/WorkspaceKindStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// "Set Scale Factor" has an id of its own, 51778, as 33153 already carries "Forceplate Scale
// Factor" in the workspace edit table. The trace warning takes two strings: the copy limit must be
// turned into text first, since its placeholder is %s and not %d.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kForcePlateName, "Forceplate name"},
    {ids::kForcePlateMenu, "Forceplate"},
    {ids::kForcePlateCommandButterfly, "Butterfly"},
    {ids::kForcePlateCommandForceVector, "Force Vector"},
    {ids::kForcePlateCommandHideButterflies, "Hide Butterflies"},
    {ids::kForcePlateCommandShowForceVectors, "Show Force Vectors"},
    {ids::kForcePlateCommandHideForceVectors, "Hide Force Vectors"},
    {ids::kForcePlateCommandShowButterflies, "Show Butterflies"},
    {ids::kForcePlateCommandMoment, "Moment"},
    {ids::kForcePlateCommandSetScale, "Set Scale Factor"},
    {ids::kTraceCommand, "Trace"},
    {ids::kTraceLimitReached,
     "The trace of \"%s\" keeps at most %s copies: later frames are not copied."},
    {ids::kMassCentreName, "Center of Mass"},
    {ids::kMassCentrePlotMenu, "Plot Center of Mass"},
    {ids::kMassCentrePlotAll, "All"},
    {ids::kMassCentrePlotX, "X"},
    {ids::kMassCentrePlotY, "Y"},
    {ids::kMassCentrePlotZ, "Z"},
    {ids::kDistanceFromOrigin, "Distance from Origin"},
    {ids::kShowComponents, "Show Components"},
    {ids::kMuscleName, "Muscle"},
    {ids::kWrapObjectName, "Wrap Object"},
    {ids::kWrapConstraintName, "Wrap Object Constraint"},
    {ids::kWrapConstraintDirection, "Direction"},
    {ids::kMuscleOrigin, "Origin"},
    {ids::kMuscleInsertion, "Insertion"},
    {ids::kMuscleWrapObjects, "Wrap Objects"},
    {ids::kMuscleMaxForce, "Max. Force"},
    {ids::kMusclePennationAngle, "Pennation Angle"},
    {ids::kMuscleOptimalLength, "Optimal Length"},
    {ids::kMuscleMaxVelocity, "Max. Velocity"},
    {ids::kMuscleTendonSlackLength, "Tendon Slack Length"},
    {ids::kMuscleCommandShowWrapObjects, "Show Wrap Objects"},
    {ids::kWrapObjectCommandShowConstraint, "Show Wrap Constraint"},
};
}  // namespace

std::span<const plat::res::StringEntry> workspace_kind_strings() { return kStrings; }

}  // namespace resources
