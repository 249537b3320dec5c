#pragma once
// String and command ids of the workspace's editing: the measuring and construction items that
// selected markers and sticks add to the workspace's context menu, the commands of the view that
// act on the ordered selection, the mouse-editing modes and the drawing overlay with its pop-up.

#include <cstdint>

namespace resources::ids {

// Items of selected markers and sticks (their texts are the strings of the same ids).
inline constexpr uint32_t kWorkspaceShowComponents = 32879;  // text "Show Components" below
inline constexpr uint32_t kWorkspaceShowComponentsText = 51774;
inline constexpr uint32_t kWorkspaceColour = 32796;
inline constexpr uint32_t kWorkspaceDisplaySetColour = 32819;
inline constexpr uint32_t kWorkspaceInformation = 33006;
inline constexpr uint32_t kWorkspaceSetScaleFactor = 33153;
inline constexpr uint32_t kWorkspaceSetMarkerDiameter = 33180;
inline constexpr uint32_t kWorkspaceCreateStick = 33184;
inline constexpr uint32_t kWorkspaceShowAngles = 33196;
inline constexpr uint32_t kWorkspaceDistanceBetween = 33201;
inline constexpr uint32_t kWorkspaceSynchronise = 33246;
inline constexpr uint32_t kWorkspaceUnsynchronise = 33247;
inline constexpr uint32_t kWorkspaceCreatePlane = 33278;
inline constexpr uint32_t kWorkspaceSetWidth = 33279;
inline constexpr uint32_t kWorkspaceProjectedAngles = 33375;
inline constexpr uint32_t kWorkspaceDistanceFromOrigin = 33376;
inline constexpr uint32_t kWorkspaceAngleBetween = 33377;
inline constexpr uint32_t kWorkspaceMoment = 33382;
inline constexpr uint32_t kWorkspaceStickProjectedAngles = 33385;
inline constexpr uint32_t kWorkspaceCreateVirtualPoint = 33387;
inline constexpr uint32_t kWorkspaceSetPercent = 33389;
inline constexpr uint32_t kWorkspaceSetMass = 33390;
inline constexpr uint32_t kWorkspaceSetMassPrompt = 33397;
inline constexpr uint32_t kWorkspaceMarkersName = 52862;
inline constexpr uint32_t kWorkspaceSyncQuestion = 52950;
inline constexpr uint32_t kWorkspaceSyncWith = 52951;
inline constexpr uint32_t kWorkspaceAlreadySynced = 52952;
// A mass centre's "Plot Center of Mass" items, and the mass centres of a display set's segments
// and of the picked segments.
inline constexpr uint32_t kWorkspacePlotMassCentreAll = 33331;
inline constexpr uint32_t kWorkspacePlotMassCentreX = 33332;
inline constexpr uint32_t kWorkspacePlotMassCentreY = 33333;
inline constexpr uint32_t kWorkspacePlotMassCentreZ = 33334;
inline constexpr uint32_t kWorkspaceShowMassCentreOfSet = 33358;
inline constexpr uint32_t kWorkspaceShowMassCentreOfSegments = 33359;
// A subject's "Synchronisation" pop-up and its "Context" list.
inline constexpr uint32_t kWorkspaceSynchronisationMenu = 51777;
inline constexpr uint32_t kWorkspaceContextMenu = 33365;

// The muscle, wrap-object and expression items.
inline constexpr uint32_t kWorkspaceAddSegment = 33297;
inline constexpr uint32_t kWorkspaceAddChord = 33298;
inline constexpr uint32_t kWorkspaceAddNorm = 33299;
inline constexpr uint32_t kWorkspaceAddPerp = 33300;
inline constexpr uint32_t kWorkspaceAddConstant = 33301;
inline constexpr uint32_t kWorkspaceAddScalar = 33302;
inline constexpr uint32_t kWorkspaceEditExpression = 33303;
inline constexpr uint32_t kWorkspaceAddMuscle = 33307;
inline constexpr uint32_t kWorkspaceAddWrapObject = 33308;
inline constexpr uint32_t kWorkspaceEditMuscle = 33316;
inline constexpr uint32_t kWorkspaceEditWrapObject = 33317;

// The mouse-editing modes and the drawing overlay.
inline constexpr uint32_t kWorkspaceOverlayMode = 33045;
inline constexpr uint32_t kWorkspaceMoveSubject = 33077;
inline constexpr uint32_t kWorkspaceRotateSubject = 33078;
inline constexpr uint32_t kWorkspaceOverlayClear = 33056;
inline constexpr uint32_t kWorkspaceOverlayExit = 33057;
inline constexpr uint32_t kWorkspaceOverlayPenWidth = 33058;
inline constexpr uint32_t kWorkspaceOverlayPenColour = 33059;
inline constexpr uint32_t kWorkspaceOverlayCalcAngles = 33060;
inline constexpr uint32_t kWorkspaceOverlayCycleColours = 33061;
inline constexpr uint32_t kWorkspaceOverlayMenu = 51775;
// "%3.1f°": the label of an angle between two overlay lines.
inline constexpr uint32_t kWorkspaceAngleLabel = 51776;

// The "Object" items of a selected 3-D visual and the "Hide Objects" pop-up with its kinds.
inline constexpr uint32_t kWorkspaceContextColour = 33076;
inline constexpr uint32_t kWorkspaceVariableColour = 33215;
inline constexpr uint32_t kWorkspaceRecenter = 33217;
inline constexpr uint32_t kWorkspaceVariableColourQuestion = 52094;
inline constexpr uint32_t kWorkspaceHideObjects = 52313;
inline constexpr uint32_t kWorkspaceKindMarkers = 57700;
inline constexpr uint32_t kWorkspaceKindButterflies = 57702;
inline constexpr uint32_t kWorkspaceKindForceVectors = 57703;
inline constexpr uint32_t kWorkspaceKindSticks = 57704;
inline constexpr uint32_t kWorkspaceKindSegments = 57705;
inline constexpr uint32_t kWorkspaceKindTrajectories = 57706;
inline constexpr uint32_t kWorkspaceKindTraces = 57707;
inline constexpr uint32_t kWorkspaceKindMeshes = 57708;
inline constexpr uint32_t kWorkspaceKindTriad = 57709;
inline constexpr uint32_t kWorkspaceKindMassCentre = 57713;

}  // namespace resources::ids
