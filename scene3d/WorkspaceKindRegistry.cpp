/*
 * Fills numbered places of the visual registry with factories, so that a stored layout can have an
 * empty visual made for a kind and then read its record into it. Each factory is a lambda without
 * captures that builds the visual from null or placeholder arguments, and its cast to VVisual*
 * gives the lambdas one common return type. The two functions use separate numbers, so neither
 * overwrites a place the other fills.
 */
#include "scene3d/WorkspaceKindRegistry.h"

#include "drawing/VVisualRegistry.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dMKR.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "scene3d/VVisualS3dMuscle.h"
#include "scene3d/VVisualS3dTrace.h"

void RegisterForceAndModelVisualKinds() {
  VVisualRegistry::RegisterKind(
      26, [] { return static_cast<VVisual*>(new VVisualS3dForceVector(nullptr)); });
  VVisualRegistry::RegisterKind(
      27, [] { return static_cast<VVisual*>(new VVisualS3dWrapConstraint(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      28, [] { return static_cast<VVisual*>(new VVisualS3dButterfly(nullptr)); });
  VVisualRegistry::RegisterKind(
      29, [] { return static_cast<VVisual*>(new VVisualS3dForceplate(nullptr)); });
  VVisualRegistry::RegisterKind(34, [] { return static_cast<VVisual*>(new VVisualS3dTrace(-1)); });
  VVisualRegistry::RegisterKind(
      40, [] { return static_cast<VVisual*>(new VVisualS3dWrapObject(nullptr, 0, 0)); });
  VVisualRegistry::RegisterKind(
      41, [] { return static_cast<VVisual*>(new VVisualS3dMuscle(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      43, [] { return static_cast<VVisual*>(new VVisualS3dMassCentre(nullptr, {})); });
  VVisualRegistry::RegisterKind(
      44, [] { return static_cast<VVisual*>(new VVisualS3dSimpleCOM(nullptr)); });
}

void RegisterDisplaySetVisualKinds() {
  // The null markers and the empty name make a segment with no pose source; its markers have to
  // come from the record read into it afterwards.
  VVisualRegistry::RegisterKind(32, [] {
    return static_cast<VVisual*>(
        new VVisualS3dMKRSegment(nullptr, nullptr, nullptr, nullptr, std::string()));
  });
  VVisualRegistry::RegisterKind(
      33, [] { return static_cast<VVisual*>(new VVisualS3dMKRDisplaySet(nullptr)); });
  VVisualRegistry::RegisterKind(
      38, [] { return static_cast<VVisual*>(new VVisualS3dDisplaySet(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      42, [] { return static_cast<VVisual*>(new VVisualS3dCharacter(nullptr, 0)); });
}
