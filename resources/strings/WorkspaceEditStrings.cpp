/*
 * Supplies the menu, prompt and overlay texts of workspace editing as one constant array that
 * workspace_edit_strings() lends out. Where an entry is keyed by a command's number, the item and
 * its text share one id. Some commands of WorkspaceEditStrings.h have no entry here: 33376
 * (distance from origin) and 33382 (moment) have their words in the workspace kind table under the
 * same numbers. Adding either here as well would give one id two texts.
 */
#include "resources/strings/WorkspaceEditStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kWorkspaceShowComponentsText, "Show Components"},
    {ids::kWorkspaceColour, "Color..."},
    {ids::kWorkspaceDisplaySetColour, "Color..."},
    {ids::kWorkspaceInformation, "Information"},
    {ids::kWorkspaceSetScaleFactor, "Forceplate Scale Factor"},
    {ids::kWorkspaceSetMarkerDiameter, "Set Marker Diameter"},
    {ids::kWorkspaceCreateStick, "Create Stick"},
    {ids::kWorkspaceShowAngles, "Show Angles"},
    {ids::kWorkspaceDistanceBetween, "Distance Between"},
    {ids::kWorkspaceSynchronise, "Synchronise"},
    {ids::kWorkspaceUnsynchronise, "Unsynchronise"},
    {ids::kWorkspaceCreatePlane, "Create Plane"},
    {ids::kWorkspaceSetWidth, "Set Width"},
    {ids::kWorkspaceProjectedAngles, "Projected Angles"},
    {ids::kWorkspaceAngleBetween, "Angle Between"},
    {ids::kWorkspaceStickProjectedAngles, "Projected Angles"},
    {ids::kWorkspaceCreateVirtualPoint, "Create Virtual Point"},
    {ids::kWorkspaceSetPercent, "Set Percent"},
    {ids::kWorkspaceSetMass, "Set Mass"},
    {ids::kWorkspaceSetMassPrompt, "Set the proportional mass contribution of point(s) to CoM"},
    {ids::kWorkspaceMarkersName, "<MARKERS>"},
    {ids::kWorkspaceSyncQuestion, "This will synchronise the following trials:\n\n"},
    {ids::kWorkspaceSyncWith, "with\n\n"},
    {ids::kWorkspaceAlreadySynced, "Already Sync'ed"},
    {ids::kWorkspaceSynchronisationMenu, "Synchronisation"},
    {ids::kWorkspaceContextMenu, "Context"},
    {ids::kWorkspaceAddChord, "CHORD"},
    {ids::kWorkspaceAddNorm, "NORM"},
    {ids::kWorkspaceAddPerp, "PERP"},
    {ids::kWorkspaceEditExpression, "Edit Expression"},
    {ids::kWorkspaceAddWrapObject, "Wrap Object"},
    {ids::kWorkspaceOverlayMode, "Overlay Mode"},
    {ids::kWorkspaceMoveSubject, "Move Subject"},
    {ids::kWorkspaceRotateSubject, "Rotate Subject"},
    {ids::kWorkspaceOverlayClear, "Clear"},
    {ids::kWorkspaceOverlayExit, "Exit"},
    {ids::kWorkspaceOverlayPenWidth, "Pen Width"},
    {ids::kWorkspaceOverlayPenColour, "Pen Color"},
    {ids::kWorkspaceOverlayCalcAngles, "Calc Angles"},
    {ids::kWorkspaceOverlayCycleColours, "Cycle Colours"},
    {ids::kWorkspaceOverlayMenu, "Overlay"},
    {ids::kWorkspaceAngleLabel, "%3.1f\xC2\xB0"},
    {ids::kWorkspaceContextColour, "Context Color"},
    {ids::kWorkspaceVariableColour, "Variable Color"},
    {ids::kWorkspaceRecenter, "Recenter"},
    {ids::kWorkspaceVariableColourQuestion,
     "Are you sure that you want to color the\nobject according to the value of\n%s?"},
    {ids::kWorkspaceHideObjects, "Hide Objects"},
    {ids::kWorkspaceKindMarkers, "Markers"},
    {ids::kWorkspaceKindButterflies, "Butterflies"},
    {ids::kWorkspaceKindForceVectors, "Force Vectors"},
    {ids::kWorkspaceKindSticks, "Sticks"},
    {ids::kWorkspaceKindSegments, "Segments"},
    {ids::kWorkspaceKindTrajectories, "Trajectories"},
    {ids::kWorkspaceKindTraces, "Object Traces"},
    {ids::kWorkspaceKindMeshes, "Meshes"},
    {ids::kWorkspaceKindTriad, "Triad"},
    {ids::kWorkspaceKindMassCentre, "Center of Mass"},
    {ids::kWorkspaceShowMassCentreOfSet, "Show Center of Mass"},
    {ids::kWorkspaceShowMassCentreOfSegments, "Show Center of Mass"},
};
}  // namespace

std::span<const plat::res::StringEntry> workspace_edit_strings() { return kStrings; }

}  // namespace resources
