#pragma once
// The resources of the model-building dialogs: the expression editors "Add Virtual Marker"
// (250), "Add Segment" (252) and "Add Function" (254), the muscle and wrap-object editors (255,
// 256), "Reparent" (267), "Edit Active Range (in degrees)" (269) and "Virtual Marker" (287); the
// "Segment Type" (280) and "Edit Mesh Segment" (281) of a segment's drawing; the "Add" pop-ups
// of the calculated folders (menu 22) and of the muscle set (menu 23); and their
// texts.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::DialogResource> model_building_dialogs();
std::span<const plat::res::MenuResource> model_building_menus();
std::span<const plat::res::StringEntry> model_building_strings();

namespace ids {

inline constexpr uint32_t kDialogAddVirtualMarker = 250;
inline constexpr uint32_t kDialogAddSegment = 252;
inline constexpr uint32_t kDialogAddFunction = 254;
inline constexpr uint32_t kDialogEditMuscle = 255;
inline constexpr uint32_t kDialogEditWrapObject = 256;
inline constexpr uint32_t kDialogReparent = 267;
inline constexpr uint32_t kDialogDataRange = 269;
inline constexpr uint32_t kDialogVirtualMarkerSettings = 287;
inline constexpr uint32_t kDialogSegmentType = 280;
inline constexpr uint32_t kDialogEditMeshSegment = 281;

// The commands of the "Add" pop-ups and the editing entries of the context menus.
inline constexpr uint32_t kCommandAddVirtualMarker = 33214;
inline constexpr uint32_t kCommandAddSegment = 33297;
inline constexpr uint32_t kCommandAddChord = 33298;
inline constexpr uint32_t kCommandAddNorm = 33299;
inline constexpr uint32_t kCommandAddPerp = 33300;
inline constexpr uint32_t kCommandAddConstant = 33301;
inline constexpr uint32_t kCommandAddScalar = 33302;
inline constexpr uint32_t kCommandAddMuscle = 33307;
inline constexpr uint32_t kCommandAddWrapObject = 33308;
inline constexpr uint32_t kCommandEditMuscle = 33316;
inline constexpr uint32_t kCommandEditWrapObject = 33317;

// Descriptions of the functions and their arguments (the names are the data model's).
inline constexpr uint32_t kChordDescription = 53001;
inline constexpr uint32_t kNormDescription = 53007;
inline constexpr uint32_t kPerpDescription = 53012;

// The wrap-object editor's row labels and messages.
inline constexpr uint32_t kWrapLabelRadius = 53103;
inline constexpr uint32_t kWrapLabelMajorAxis = 53104;
inline constexpr uint32_t kWrapLabelSecondAxis = 53105;
inline constexpr uint32_t kWrapLabelThirdAxis = 53106;
inline constexpr uint32_t kWrapLabelLength = 53107;
inline constexpr uint32_t kWrapLabelDirection = 53102;
inline constexpr uint32_t kWrapCylinderDirectionTooSmall = 53120;
inline constexpr uint32_t kWrapNumberNotPositive = 53121;
inline constexpr uint32_t kWrapVectorTooSmall = 53122;
inline constexpr uint32_t kWrapSegmentMissing = 53123;
// The muscle editor's message.
inline constexpr uint32_t kMuscleSegmentMissing = 53124;
// Menu 160: the graphs of a muscle ("Length", "Velocity", "Maximum Force", the joint's "DOF")
// and of a centre of mass ("Plot Center of Mass"), by position; and the titles of a muscle's
// joint pop-ups, whose items count from the first moment and moment-arm commands.
inline constexpr uint32_t kModelGraphMenu = 160;
inline constexpr int kMuscleLengthPopup = 0;
inline constexpr int kMuscleVelocityPopup = 1;
inline constexpr int kMuscleForcePopup = 2;
inline constexpr int kJointDofPopup = 3;
inline constexpr int kMassCentrePlotPopup = 4;
inline constexpr uint32_t kMuscleMaximumMomentMenu = 59400;
inline constexpr uint32_t kMuscleMomentArmMenu = 60200;
// A new muscle or wrap object took another name: "%1" the typed name, "%2" the new one.
inline constexpr uint32_t kModelNameChanged = 59142;

}  // namespace ids

}  // namespace resources
